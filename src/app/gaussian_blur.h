#pragma once

class QImage;

// Softens a 24-bit picture in place with a separable Gaussian blur whose
// standard deviation is Blur pixels (1 or more): each row horizontally,
// then each column vertically, pixels beyond the edges taken as the edge
// pixel. Kernel weights too small to change a byte are left out. Other
// pixel formats raise "Blur only works for 24-bit bitmaps".
void GaussianBlur(QImage& Bitmap, int Blur);
