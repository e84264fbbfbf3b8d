// Combining two pictures in memory before a texture is made (composite backgrounds and sprites,
// zoom and slide pictures). Integer arithmetic with ">> 8": opaque white over black gives 254.
#pragma once

#include <cstdint>

// D.c = ((255 - a) * D.c + S.c * a) >> 8 for blue, green and red; D's alpha is unchanged. S's
// top-left lands at (x, y); clipped to D (negative x, y skip S's first columns and rows).
// Fully transparent pixels leave D as it is. 0 success, 1 when a picture is missing.
int blendColour(int target, int source, int x, int y);
// As blendColour, and D's alpha becomes max(D.alpha, a); pixels with a = 0 are skipped.
int blendColourKeepAlpha(int target, int source, int x, int y);
// As blendColour for the sub-rectangle (sx, sy, width, height) of S (width 0: all of S), which must
// lie inside D; 1 (and nothing drawn) when it does not.
int blendColourUnclipped(int target, int source, int x, int y, int sx = 0, int sy = 0, int width = 0,
                         int height = 0);
// Every byte of D blended with S by m, the blue byte of the mask's pixel; m = 0 skipped. The three
// pictures must have the same size (else 1).
int blendMasked(int target, int source, int mask);
// Mode 0: D's blue, green and red = (S.b + S.g + S.r) / 3, placed and clipped as blendColour;
// any other mode leaves D unchanged.
int copyGrey(int target, int source, int x, int y, int mode);
// A copy of the picture; keepFormat keeps an 8-bit picture 8-bit, otherwise the copy is 32-bit.
int duplicatePicture(int picture, bool keepFormat);
// Fills a rectangle of a 32-bit picture with one B, G, R, A value (0xAARRGGBB), clipped.
void fillPictureRect(int picture, int x, int y, int width, int height, uint32_t argb);
