#!/bin/sh
# Copies the sources as a tree has them into a folder: in a git checkout,
# its files, committed or not, and nothing that git ignores (the builds);
# outside one, all but the builds.
#   copy_sources.sh TREE FOLDER
set -eu
tree=$1
mkdir -p "$2"
dest=$(cd "$2" && pwd)
cd "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard
else
  find . -path ./build -prune -o -type f -print0
fi | xargs -0 tar -cf - | tar -xf - -C "$dest"
