#include "objects/hyphenation.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool In(char16_t C, std::initializer_list<char16_t> Set) { return std::find(Set.begin(), Set.end(), C) != Set.end(); }

char16_t Upper(QChar C) { return QChar::toUpper(C.unicode()); }

// Vowels, consonants, the soft and hard signs, and the short vowel, all as
// code points of the Latin-1 block.
bool IsVowel(char16_t C) { return In(C, {0xC0, 0xC5, 0xA8, 0xC8, 0xCE, 0xD3, 0xDB, 0xDD, 0xDE, 0xDF}); }
bool IsConsonant(char16_t C) {
  return In(C, {0xC1, 0xC2, 0xC3, 0xC4, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCF,
                0xD0, 0xD1, 0xD2, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDC, 0xDA});
}
bool IsSign(char16_t C) { return In(C, {0xDC, 0xDA}); }
constexpr char16_t ShortVowel = 0xC9;

// The 1-based position of the first vowel of Word within its first Limit
// characters, 0 when there is none.
int FirstVowelOf(QStringView Word, int Limit) {
  const int End = std::min<int>(Limit, static_cast<int>(Word.size()));
  for (int P = 1; P <= End; ++P)
    if (IsVowel(Upper(Word[P - 1]))) return P;
  return 0;
}

// Whether the letters around position P (1-based) end a syllable there.
bool EndsSyllable(QStringView Word, int P) {
  const int N = static_cast<int>(Word.size());
  const auto W = [&](int Q) { return Upper(Word[Q - 1]); };
  if (IsVowel(W(P)))
    return (P == N || W(P + 1) != ShortVowel) &&
           !(P < N - 2 && IsConsonant(W(P + 1)) && W(P + 1) == W(P + 2) && IsVowel(W(P + 3)));
  return IsConsonant(W(P)) && (P == N || (!IsVowel(W(P + 1)) && !IsSign(W(P + 1))));
}

// A break needs more than one character and a vowel on each side.
bool IsBreak(QStringView Word, int P, int FirstVowel, int LastVowel) {
  return P > 1 && Word.size() - P > 1 && FirstVowel > 0 && FirstVowel <= P && LastVowel > P && EndsSyllable(Word, P);
}

}  // namespace

int LastVowelOf(QStringView Word) {
  for (int P = static_cast<int>(Word.size()); P > 0; --P)
    if (IsVowel(Upper(Word[P - 1]))) return P;
  return 0;
}

std::vector<int> FindHyphenPoints(QStringView Word) {
  std::vector<int> Points;
  const int N = static_cast<int>(Word.size());
  if (N <= 3) return Points;
  const int FirstVowel = FirstVowelOf(Word, N);
  const int LastVowel = LastVowelOf(Word);
  for (int P = 1; P <= N; ++P)
    if (IsBreak(Word, P, FirstVowel, LastVowel)) Points.push_back(P);
  return Points;
}

int LastHyphenPoint(QStringView Word, int Limit, int LastVowel) {
  const int N = static_cast<int>(Word.size());
  if (N <= 3) return 0;
  const int Last = std::min(Limit - 1, N);
  const int FirstVowel = FirstVowelOf(Word, Last);
  if (FirstVowel == 0) return 0;
  for (int P = Last; P >= FirstVowel; --P)
    if (IsBreak(Word, P, FirstVowel, LastVowel)) return P;
  return 0;
}
