#include "objects/hyphenation.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool In(QChar C, std::initializer_list<char16_t> Set) {
  return std::find(Set.begin(), Set.end(), C.unicode()) != Set.end();
}

// Vowels, consonants, the soft and hard signs, and the short vowel, all as
// code points of the Latin-1 block.
bool IsVowel(QChar C) { return In(C, {0xC0, 0xC5, 0xA8, 0xC8, 0xCE, 0xD3, 0xDB, 0xDD, 0xDE, 0xDF}); }
bool IsConsonant(QChar C) {
  return In(C, {0xC1, 0xC2, 0xC3, 0xC4, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCF,
                0xD0, 0xD1, 0xD2, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDC, 0xDA});
}
bool IsSign(QChar C) { return In(C, {0xDC, 0xDA}); }
constexpr char16_t ShortVowel = 0xC9;

bool HasVowel(QStringView Part) { return std::any_of(Part.begin(), Part.end(), IsVowel); }

}  // namespace

std::vector<int> FindHyphenPoints(const QString& Word) {
  std::vector<int> Points;
  const int N = static_cast<int>(Word.size());
  if (N <= 3) return Points;
  // W(p) is the p-th character, 1-based.
  const auto W = [&](int P) { return Word[P - 1]; };
  for (int P = 1; P <= N; ++P) {
    bool Candidate;
    if (IsVowel(W(P)))
      Candidate = (P == N || W(P + 1) != QChar(ShortVowel)) &&
                  !(P < N - 2 && IsConsonant(W(P + 1)) && W(P + 1) == W(P + 2) && IsVowel(W(P + 3)));
    else
      Candidate = IsConsonant(W(P)) && (P == N || (!IsVowel(W(P + 1)) && !IsSign(W(P + 1))));
    if (!Candidate) continue;
    const QStringView Head = QStringView(Word).left(P);
    const QStringView Tail = QStringView(Word).mid(P);
    if (Head.size() > 1 && Tail.size() > 1 && HasVowel(Head) && HasVowel(Tail)) Points.push_back(P);
  }
  return Points;
}
