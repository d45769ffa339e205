# The Wine that the suite and the benchmark run Windows programs under: a
# prefix of the tree's own, none of Wine's chatter, and no offer to
# install Mono or Gecko into the prefix. Sourced by the scripts, with
# $tree set to the tree; the suite's CMake reads it for CTest, so it holds
# NAME=VALUE lines only.
WINEPREFIX=$tree/wineprefix
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=
