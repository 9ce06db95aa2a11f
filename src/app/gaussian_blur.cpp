/*
 * Blurs a 24-bit QImage in place with a separable Gaussian. MakeGaussianKernel builds normalized
 * weights for offsets up to 100 and trims the tail. BlurLine then runs once per row with a 3-byte
 * step and once per column with the image's line stride, both passes sharing one scratch buffer.
 * Every byte is treated alike, so RGB and BGR order give the same result.
 */
#include "app/gaussian_blur.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/exception.h"

namespace {

// Upper bound on the kernel's half width; weights are stored for all 201 offsets even when Size is
// smaller.
constexpr int kMaxKernelSize = 100;

// Weights for offsets -Size..Size, summing to 1.
struct TKernel {
  int Size = kMaxKernelSize;
  std::array<double, 2 * kMaxKernelSize + 1> Weights{};
  // Offset may be negative; adding kMaxKernelSize maps -100..100 onto indexes 0..200.
  double At(int Offset) const { return Weights[size_t(Offset + kMaxKernelSize)]; }
  double& At(int Offset) { return Weights[size_t(Offset + kMaxKernelSize)]; }
};

void Normalize(TKernel& Kernel) {
  double sum = 0;
  for (int j = -Kernel.Size; j <= Kernel.Size; ++j) sum += Kernel.At(j);
  for (int j = -Kernel.Size; j <= Kernel.Size; ++j) Kernel.At(j) /= sum;
}

TKernel MakeGaussianKernel(double Radius) {
  TKernel kernel;
  for (int j = -kMaxKernelSize; j <= kMaxKernelSize; ++j) {
    const double t = j / Radius;
    kernel.At(j) = std::exp(-t * t / 2);
  }
  Normalize(kernel);
  // Drop the outer weights while together they could not move a byte
  // value (half of one step in 255).
  const double delta = 1.0 / (2 * 255);
  double tail = 0;
  int j = kMaxKernelSize;
  // Weights are summed in symmetric pairs from the outside inward, and Size ends one below the
  // last offset summed. With Radius 1, offsets 100 down to 4 add about 0.0003, below delta (about
  // 0.002). Offset 3 adds about 0.009, so the loop stops with Size 2. The j > 1 bound keeps Size
  // at least 1.
  while (tail < delta && j > 1) {
    tail += 2 * kernel.At(j);
    --j;
  }
  kernel.Size = j;
  // Renormalized so the kept weights again sum to 1 and overall brightness is kept.
  Normalize(kernel);
  return kernel;
}

uchar Trimmed(double Value) {
  // Truncates toward zero, then clamps to 0..255.
  const auto truncated = static_cast<long>(Value);
  if (truncated >= 255) return 255;
  if (truncated < 0) return 0;
  return static_cast<uchar>(truncated);
}

// Blurs Count pixels of 3 bytes each, Step bytes apart, through Scratch.
void BlurLine(const TKernel& Kernel, uchar* First, int Count, qsizetype Step, std::vector<uchar>& Scratch) {
  // The line is copied first because the output overwrites pixels that later sums still read.
  Scratch.resize(size_t(Count) * 3);
  for (int i = 0; i < Count; ++i) {
    const uchar* pixel = First + i * Step;
    Scratch[size_t(i) * 3] = pixel[0];
    Scratch[size_t(i) * 3 + 1] = pixel[1];
    Scratch[size_t(i) * 3 + 2] = pixel[2];
  }
  for (int i = 0; i < Count; ++i) {
    double sum[3] = {0, 0, 0};
    for (int n = -Kernel.Size; n <= Kernel.Size; ++n) {
      // Offsets past either end reuse the edge pixel.
      const int at = std::clamp(i + n, 0, Count - 1);
      const double weight = Kernel.At(n);
      for (int c = 0; c < 3; ++c) sum[c] += weight * Scratch[size_t(at) * 3 + size_t(c)];
    }
    uchar* pixel = First + i * Step;
    for (int c = 0; c < 3; ++c) pixel[c] = Trimmed(sum[c]);
  }
}

}  // namespace

void GaussianBlur(QImage& Bitmap, int Blur) {
  // Checked before the Blur and null tests, so a null image, whose format is invalid, also throws.
  if (Bitmap.format() != QImage::Format_RGB888 && Bitmap.format() != QImage::Format_BGR888)
    throw Exception(QStringLiteral("Blur only works for 24-bit bitmaps"));
  if (Blur < 1 || Bitmap.isNull()) return;
  const TKernel kernel = MakeGaussianKernel(Blur);
  std::vector<uchar> scratch;
  for (int y = 0; y < Bitmap.height(); ++y) BlurLine(kernel, Bitmap.scanLine(y), Bitmap.width(), 3, scratch);
  const qsizetype stride = Bitmap.bytesPerLine();
  for (int x = 0; x < Bitmap.width(); ++x) BlurLine(kernel, Bitmap.bits() + x * 3, Bitmap.height(), stride, scratch);
}
