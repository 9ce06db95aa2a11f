#pragma once

#include <QStringView>
#include <vector>

// Syllable breaks of a word. Letters are compared upper-cased one by one,
// so positions always count the word as written. A break position a means
// the word may break after its first a characters; words of three characters
// or fewer never break.

// All break positions of Word.
std::vector<int> FindHyphenPoints(QStringView Word);

// The 1-based position of the last vowel of Word, 0 when it has none.
int LastVowelOf(QStringView Word);

// The largest break position of Word below Limit, 0 when there is none.
// LastVowel is LastVowelOf(Word), which a caller that breaks one long word
// many times finds once; the search itself reads no further than Limit.
int LastHyphenPoint(QStringView Word, int Limit, int LastVowel);
