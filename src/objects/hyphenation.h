#pragma once

#include <QString>
#include <vector>

// Syllable break positions of an upper-case word: a position a means the
// word may break after its first a characters. Words of three characters
// or fewer never break.
std::vector<int> FindHyphenPoints(const QString& Word);
