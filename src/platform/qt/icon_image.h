// The application icon as raw RGBA pixels, made from the icon's art at build
// time, so that nothing is decoded at start-up.
#pragma once

struct TIconImage {
  const unsigned char* rgba;
  int width;
  int height;
};

TIconImage AppIcon32();
TIconImage AppIcon64();
