// The symbologies: their tables, check digits and text rules, turning a text
// into the element pattern of the generator (see TfrxBarcodeEncoding).

#include <array>
#include <string_view>
#include <vector>

#include "objects/barcode.h"

namespace {

using T = TfrxBarcodeType;

// Every encoder error leaves through here as an EfrxBarcodeError; being noreturn, callers need no
// value after a call.
[[noreturn]] void Fail(const QString& Message) { throw EfrxBarcodeError(Message); }

// Prefix of the messages for a wrong type, bad Code 93 data and an unknown Codabar character.
const QString kClassName = QStringLiteral("TfrxBarcode");

// -- element helpers ---------------------------------------------------------

// Appends elements given as widths "1".."4" alternating between bar and
// space, the first one a bar when StartWithBar.
void AppendModules(QByteArray& Pattern, std::string_view Counts, bool StartWithBar = true) {
  // A count c becomes the offset c - '1', so "1".."4" select widths w0..w3: bars get '5' plus the
  // offset, spaces '0' plus it. Example: "213" starting with a bar gives "607".
  bool bar = StartWithBar;
  for (char c : Counts) {
    Pattern += char((bar ? '5' : '0') + (c - '1'));
    bar = !bar;
  }
}

// Appends narrow/wide elements ("0" narrow, "1" wide) alternating between bar
// and space, beginning with a bar.
void AppendNarrowWide(QByteArray& Pattern, std::string_view Elements) {
  // "0" selects w0 and "1" selects w1 for both kinds. Example: "01" gives "51", a narrow bar then
  // a wide space.
  bool bar = true;
  for (char c : Elements) {
    Pattern += char((bar ? '5' : '0') + (c - '0'));
    bar = !bar;
  }
}

// ASCII digits only; used both to validate text and to skip non-digits in check sums.
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Never shortens: "123" padded to 5 is "00123", and a text already 5 or longer comes back
// unchanged.
QByteArray PadLeft(const QByteArray& Text, int Length) {
  return Text.size() >= Length ? Text : QByteArray(Length - Text.size(), '0') + Text;
}

// -- 2 of 5 ------------------------------------------------------------------

// Narrow (0) and wide (1) of the five elements of each digit.
constexpr std::array<std::string_view, 10> kTwoOfFive = {"00110", "10001", "01001", "11000", "00101",
                                                         "10100", "01100", "00011", "10010", "01010"};

// The first digit of each pair is drawn in the five bars and the second in the five spaces,
// element by element. Text[i] - '0' indexes the table, so the text must be digits, which the
// numeric check in frxEncodeBarcode ensures.
QByteArray Interleaved(const QByteArray& Text) {
  QByteArray p = "5050";
  // The loop stops before a lone last digit, so an odd-length text would lose it; frxEncodeBarcode
  // prepends a '0' first.
  for (int i = 0; i + 1 < Text.size(); i += 2) {
    const std::string_view bars = kTwoOfFive[Text[i] - '0'], spaces = kTwoOfFive[Text[i + 1] - '0'];
    for (int e = 0; e < 5; ++e) {
      p += char('5' + (bars[e] - '0'));
      p += char('0' + (spaces[e] - '0'));
    }
  }
  return p + "605";
}

// Every digit element is a bar, "50" for narrow and "60" for wide, each followed by a narrow
// space.
QByteArray Industrial(const QByteArray& Text) {
  QByteArray p = "55055050";
  for (char c : Text)
    for (char e : kTwoOfFive[c - '0']) p += e == '1' ? "60" : "50";
  return p + "55050550";
}

// Each digit's five elements alternate bar and space, and a narrow space separates one digit from
// the next.
QByteArray Matrix(const QByteArray& Text) {
  QByteArray p = "705050";
  for (char c : Text) {
    AppendNarrowWide(p, kTwoOfFive[c - '0']);
    p += '0';
  }
  return p + "70505";
}

// -- Code 39 -----------------------------------------------------------------

// The characters in the order of their check values, and their nine
// elements; the start and stop character '*' has no value.
constexpr std::string_view kCode39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Indexed by a character's position in kCode39Chars; both hold 43 entries, so a found index is
// always in range.
constexpr std::array<std::string_view, 43> kCode39 = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101", "100100100",
    "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
    "001001100", "000011100", "100000011", "001000011", "101000010", "000010011", "100010010", "001010010", "000000111",
    "100000110", "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",
    "010000101", "110000100", "011000100", "010101000", "010100010", "010001010", "000101010"};
// Written at both ends; it has no check value and never enters the sum.
constexpr std::string_view kCode39Star = "010010100";

// The full-ASCII sequence of a character below 128 in the shift notation of
// Code 39; Code 93 writes the same sequences with its own four shift
// characters, named here by the Code 39 ones ('$', '%', '/', '+').
QByteArray FullAscii(unsigned char C) {
  // A two-character sequence of shift and letter; the single characters below pass through
  // unchanged.
  auto seq = [](char Shift, char Letter) { return QByteArray{} + Shift + Letter; };
  // The ranges are tested in rising order, so each test only needs an upper bound. Examples: 1
  // gives "$A", 26 gives "$Z", '!' gives "/A", ';' gives "%F", 'a' gives "+A".
  if (C == 0) return seq('%', 'U');
  if (C <= 26) return seq('$', char('A' + C - 1));
  if (C <= 31) return seq('%', char('A' + C - 27));
  if (C == ' ' || C == '-' || C == '.' || IsDigit(char(C)) || (C >= 'A' && C <= 'Z')) return QByteArray(1, char(C));
  if (C <= ',') return seq('/', char('A' + C - '!'));
  if (C == '/') return seq('/', 'O');
  if (C == ':') return seq('/', 'Z');
  if (C <= '?') return seq('%', char('F' + C - ';'));
  if (C == '@') return seq('%', 'V');
  if (C <= '_') return seq('%', char('K' + C - '['));
  if (C == '`') return seq('%', 'W');
  if (C <= 'z') return seq('+', char('A' + C - 'a'));
  if (C <= 127) return seq('%', char('P' + C - '{'));
  // Bytes of 128 and above give nothing, so they drop out of the encoded sequence.
  return {};
}

// Swaps each shift character for the symbology's own by its index in "$%/+". For Code 93, 'a'
// becomes "+A" and then "}A".
QByteArray ToFullAscii(const QByteArray& Text, const char (&Shifts)[4]) {
  QByteArray out;
  for (char c : Text) {
    QByteArray seq = FullAscii(static_cast<unsigned char>(c));
    // Only shift sequences have two characters; digits, capitals and the few punctuation marks
    // stay as they are.
    if (seq.size() == 2) seq[0] = Shifts[std::string_view("$%/+").find(seq[0])];
    out += seq;
  }
  return out;
}

// The pattern is the start character, a narrow space, then each known character followed by a
// narrow space, and finally the stop. The stop has no space after it.
QByteArray Code39(const QByteArray& Text, bool Checksum) {
  QByteArray p;
  AppendNarrowWide(p, kCode39Star);
  p += '0';
  int sum = 0;
  for (char c : Text) {
    const std::size_t value = kCode39Chars.find(c);
    // Characters outside kCode39Chars are skipped: they add neither elements nor value to the sum.
    if (value == std::string_view::npos) continue;
    sum += int(value);
    AppendNarrowWide(p, kCode39[value]);
    p += '0';
  }
  if (Checksum) {
    // The check character is the sum of the values mod 43. Example: "AB" gives 10 + 11 = 21, the
    // entry of 'L'.
    AppendNarrowWide(p, kCode39[sum % 43]);
    p += '0';
  }
  AppendNarrowWide(p, kCode39Star);
  return p;
}

// -- Code 128 ----------------------------------------------------------------

// Module counts of the symbol values 0..105 and of the stop pattern.
constexpr std::array<std::string_view, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven counts, one more than a symbol, so the pattern ends on a bar.
constexpr std::string_view kCode128Stop = "2331112";
// The symbol value inserted wherever the text holds the marker kFnc1Text.
constexpr int kFnc1 = 102;
const QByteArray kFnc1Text = "&FNC1;";

bool IsCode128(T Type) {
  return Type == T::bcCode128A || Type == T::bcCode128B || Type == T::bcCode128C || Type == T::bcCodeEAN128A ||
         Type == T::bcCodeEAN128B || Type == T::bcCodeEAN128C;
}

// Code set C takes digit pairs: every stretch of text between two FNC1
// marks that has an odd length gets a "0" in front, so that no pair
// straddles a mark.
QByteArray PadPairs(const QByteArray& Text) {
  // Example: "123&FNC1;45" becomes "0123&FNC1;45". An empty text stays empty.
  QByteArray out;
  qsizetype from = 0;
  // The loop runs while from <= size, so an empty stretch after a final marker is still visited.
  // Being empty, it gets no padding.
  while (from <= Text.size()) {
    qsizetype mark = Text.indexOf(kFnc1Text, from);
    if (mark < 0) mark = Text.size();
    const QByteArray part = Text.mid(from, mark - from);
    if (part.size() % 2) out += '0';
    out += part;
    // Leaving here keeps a marker from being appended where the text has none.
    if (mark == Text.size()) break;
    out += kFnc1Text;
    from = mark + kFnc1Text.size();
  }
  return out;
}

QByteArray Code128(T Type, const QByteArray& Text) {
  if (!IsCode128(Type)) Fail(kClassName + QStringLiteral(": wrong BarcodeType in Code_128"));
  const bool setA = Type == T::bcCode128A || Type == T::bcCodeEAN128A;
  const bool setC = Type == T::bcCode128C || Type == T::bcCodeEAN128C;
  const bool ean = Type == T::bcCodeEAN128A || Type == T::bcCodeEAN128B || Type == T::bcCodeEAN128C;
  // The start value is 103 for set A, 105 for set C and 104 for set B. The EAN variants follow it
  // with FNC1.
  std::vector<int> values{setA ? 103 : setC ? 105 : 104};
  if (ean) values.push_back(kFnc1);
  for (qsizetype i = 0; i < Text.size();) {
    if (Text.mid(i, kFnc1Text.size()) == kFnc1Text) {
      values.push_back(kFnc1);
      i += kFnc1Text.size();
    } else if (setC) {
      // A pair holding a non-digit, including a missing partner read as ' ', encodes value 0.
      // PadPairs has already made each stretch even.
      const char a = Text[i], b = i + 1 < Text.size() ? Text[i + 1] : ' ';
      values.push_back(IsDigit(a) && IsDigit(b) ? (a - '0') * 10 + (b - '0') : 0);
      i += 2;
    } else {
      // Set A maps control bytes c < 32 to c + 64 and 32..95 to c - 32. Set B maps 32..127 to c -
      // 32. Anything else becomes 0. Example: 'A' (65) is 33 in both sets and tab (9) is 73 in set
      // A.
      const int c = static_cast<unsigned char>(Text[i++]);
      if (setA)
        values.push_back(c < 32 ? c + 64 : c <= 95 ? c - 32 : 0);
      else
        values.push_back(c >= 32 && c <= 127 ? c - 32 : 0);
    }
  }
  // The start value has weight 1 and each later value is weighted by its position. Example: start
  // 104, 'A' 33 and 'B' 34 give 104 + 33 + 68 = 205, and 205 mod 103 = 102.
  int check = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) check += int(i) * values[i];
  values.push_back(check % 103);
  QByteArray p;
  for (int v : values) AppendModules(p, kCode128[v]);
  AppendModules(p, kCode128Stop);
  return p;
}

// -- Code 93 -----------------------------------------------------------------

// The 47 characters by value; '[', ']', '{' and '}' stand for the shift
// symbols ($), (%), (/) and (+).
constexpr std::string_view kCode93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
// Indexed by a character's position in kCode93Chars; both hold 47 entries.
constexpr std::array<std::string_view, 47> kCode93 = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
constexpr char kCode93Shifts[4] = {'[', ']', '{', '}'};

// Weights run 1, 2, ... from the rightmost value and wrap back to 1 after MaxWeight. Example:
// values {1, 2, 3} give 3·1 + 2·2 + 1·3 = 10, and 10 mod 47 = 10.
int Code93Check(const std::vector<int>& Values, int MaxWeight) {
  int sum = 0, weight = 1;
  for (auto v = Values.rbegin(); v != Values.rend(); ++v) {
    sum += weight * *v;
    weight = weight == MaxWeight ? 1 : weight + 1;
  }
  return sum % 47;
}

QByteArray Code93(const QByteArray& Text) {
  std::vector<int> values;
  for (char c : Text) {
    const std::size_t value = kCode93Chars.find(c);
    if (value == std::string_view::npos)
      Fail(kClassName + QStringLiteral(":Code93 bad Data <%1>").arg(QString::fromLatin1(Text)));
    values.push_back(int(value));
  }
  values.push_back(Code93Check(values, 20));
  // Must come after the first check is pushed, because the second one weights that check as its
  // rightmost value.
  values.push_back(Code93Check(values, 15));
  QByteArray p;
  AppendModules(p, "111141");
  for (int v : values) AppendModules(p, kCode93[v]);
  AppendModules(p, "1111411");
  return p;
}

// -- MSI, PostNet, Codabar ---------------------------------------------------

char MsiCheck(const QByteArray& Digits) {
  // The digits at odd positions from the right form a number that is
  // doubled; the digits of the product and the other digits are summed.
  QByteArray odd;
  // Example "1234": '4' and '2' go to odd and '3' and '1' add 4 to sum. Doubling 24 gives 48, so
  // sum becomes 16 and the check is (10 - 6) mod 10 = 4.
  int sum = 0;
  for (qsizetype i = Digits.size() - 1, n = 0; i >= 0; --i, ++n) {
    if (n % 2 == 0)
      odd.prepend(Digits[i]);
    else
      sum += Digits[i] - '0';
  }
  // Doubling digit by digit from the right, carries included.
  QByteArray doubled;
  int carry = 0;
  // The digits are doubled from the right with a carry, so an odd part of any length works without
  // integer overflow.
  for (qsizetype i = odd.size() - 1; i >= 0; --i) {
    const int d = (odd[i] - '0') * 2 + carry;
    doubled.prepend(char('0' + d % 10));
    carry = d / 10;
  }
  if (carry) doubled.prepend(char('0' + carry));
  for (char c : doubled) sum += c - '0';
  return char('0' + (10 - sum % 10) % 10);
}

QByteArray Msi(const QByteArray& Text) {
  // Each digit's four bits go from the most significant down: a one is "60", a wide bar and narrow
  // space, and a zero is "51". The MSI check digit is always appended here.
  QByteArray p = "60";
  for (char c : Text + MsiCheck(Text))
    for (int bit = 3; bit >= 0; --bit) p += ((c - '0') >> bit) & 1 ? "60" : "51";
  return p + "515";
}

// Full (1) and half (0) bars of each digit.
constexpr std::array<std::string_view, 10> kPostNet = {"11000", "00011", "00101", "00110", "01001",
                                                       "01010", "01100", "10001", "10010", "10100"};

QByteArray PostNet(const QByteArray& Text) {
  // A frame bar opens the code and "5" closes it. Each digit's elements are full "51" or half "A1"
  // bars with a wide space.
  QByteArray p = "51";
  for (char c : Text)
    for (char e : kPostNet[c - '0']) p += e == '1' ? "51" : "A1";
  return p + "5";
}

constexpr std::string_view kCodabarChars = "0123456789-$:/.+ABCD";
constexpr std::array<std::string_view, 20> kCodabar = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001", "0100100", "0110000", "1001000",
    "0001100", "0011000", "1000101", "1010001", "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};

// Entries 16 and 17, the positions of 'A' and 'B' in kCodabarChars, serve as start and stop. A
// character outside the 20 fails.
QByteArray Codabar(const QByteArray& Text) {
  QByteArray p;
  AppendNarrowWide(p, kCodabar[16]);
  p += '0';
  for (char c : Text) {
    const std::size_t value = kCodabarChars.find(c);
    if (value == std::string_view::npos) Fail(kClassName + QStringLiteral(": internal Error"));
    AppendNarrowWide(p, kCodabar[value]);
    p += '0';
  }
  AppendNarrowWide(p, kCodabar[17]);
  return p;
}

// -- EAN and UPC -------------------------------------------------------------

// Module counts of the left-hand sets A (odd parity) and B (even parity),
// each beginning with a space; set C is set A beginning with a bar.
constexpr std::array<std::string_view, 10> kSetA = {"3211", "2221", "2122", "1411", "1132",
                                                    "1231", "1114", "1312", "1213", "3112"};
constexpr std::array<std::string_view, 10> kSetB = {"1123", "1222", "2212", "1141", "2311",
                                                    "1321", "4111", "2131", "3121", "2113"};
// The parity of the six left digits of EAN-13 by its first digit.
constexpr std::array<std::string_view, 10> kEan13Parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                           "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E parity of number system 0 by check digit (set B is even parity).
constexpr std::array<std::string_view, 10> kUpcEParity = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                          "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
// The five-digit add-on's parity by its check digit.
constexpr std::array<std::string_view, 10> kSupp5Parity = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                                           "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

// Sets A and B start with a space and are used on the left. 'C' reuses set A starting with a bar
// for the right-hand digits.
void AppendEanDigit(QByteArray& Pattern, char Digit, char Set) {
  const int d = Digit - '0';
  if (Set == 'C')
    AppendModules(Pattern, kSetA[d], true);
  else
    AppendModules(Pattern, Set == 'A' ? kSetA[d] : kSetB[d], false);
}

// Start guard, left digits by the parity letters (Parity needs one letter per left digit), centre
// guard, right digits in set C, then end guard.
QByteArray EanUpc(const QByteArray& Left, std::string_view Parity, const QByteArray& Right) {
  QByteArray p = "505";
  for (qsizetype i = 0; i < Left.size(); ++i) AppendEanDigit(p, Left[i], Parity[i]);
  p += "05050";
  for (char c : Right) AppendEanDigit(p, c, 'C');
  return p + "505";
}

// The UPC-A number a UPC-E symbol stands for (number system, the six
// digits), without its check digit.
QByteArray ExpandUpcE(char NumberSystem, const QByteArray& D) {
  // Example: D = "123452" ends in 0..2 and expands to "0" + "12" + "2" + "0000" + "345". The
  // result always has 11 digits.
  QByteArray a(1, NumberSystem);
  switch (D[5]) {
    case '0':
    case '1':
    case '2':
      a += D.mid(0, 2) + D[5] + "0000" + D.mid(2, 3);
      break;
    case '3':
      a += D.mid(0, 3) + "00000" + D.mid(3, 2);
      break;
    case '4':
      a += D.mid(0, 4) + "00000" + D[4];
      break;
    default:
      a += D.mid(0, 5) + "0000" + D[5];
      break;
  }
  return a;
}

QByteArray AddOn(const QByteArray& Digits, std::string_view Parity) {
  // The add-on start is followed by the digits, with "05" between neighbours and none after the
  // last.
  QByteArray p = "506";
  for (qsizetype i = 0; i < Digits.size(); ++i) {
    if (i) p += "05";
    AppendEanDigit(p, Digits[i], Parity[i]);
  }
  return p;
}

char Supp5Check(const QByteArray& D) {
  int sum = 0;
  // Weights 3 and 9 alternate from the rightmost digit. Example: "12345" gives 15 + 36 + 9 + 18 +
  // 3 = 81, so the check is '1'.
  for (qsizetype i = D.size() - 1, n = 0; i >= 0; --i, ++n) sum += (D[i] - '0') * (n % 2 ? 9 : 3);
  return char('0' + sum % 10);
}

void RequireLength(const QByteArray& Text, int Length, T Type) {
  // The message names the symbology through frxBarcodeTypeName.
  if (Text.size() != Length) Fail(QStringLiteral("Invalid Text len (%1)").arg(frxBarcodeTypeName(Type)));
}

QByteArray Trimmed(const QByteArray& Text) {
  // Strips every byte up to and including the space at both ends, control characters too.
  qsizetype from = 0, to = Text.size();
  while (from < to && static_cast<unsigned char>(Text[from]) <= ' ') ++from;
  while (to > from && static_cast<unsigned char>(Text[to - 1]) <= ' ') --to;
  return Text.mid(from, to - from);
}

}  // namespace

template <>
const TEnumInfo& EnumInfoOf<TfrxBarcodeType>() {
  // Names in enum order, so a name's position is its stored value.
  static const TEnumInfo info{{"bcCode_2_5_interleaved",
                               "bcCode_2_5_industrial",
                               "bcCode_2_5_matrix",
                               "bcCode39",
                               "bcCode39Extended",
                               "bcCode128A",
                               "bcCode128B",
                               "bcCode128C",
                               "bcCode93",
                               "bcCode93Extended",
                               "bcCodeMSI",
                               "bcCodePostNet",
                               "bcCodeCodabar",
                               "bcCodeEAN8",
                               "bcCodeEAN13",
                               "bcCodeUPC_A",
                               "bcCodeUPC_E0",
                               "bcCodeUPC_E1",
                               "bcCodeUPC_Supp2",
                               "bcCodeUPC_Supp5",
                               "bcCodeEAN128A",
                               "bcCodeEAN128B",
                               "bcCodeEAN128C"}};
  return info;
}

QString frxBarcodeTypeName(TfrxBarcodeType Type) {
  static const char* const names[] = {
      "2_5_interleaved", "2_5_industrial", "2_5_matrix",      "Code39", "Code39 Extended", "Code128A",  "Code128B",
      "Code128C",        "Code93",         "Code93 Extended", "MSI",    "PostNet",         "Codebar",   "EAN8",
      "EAN13",           "UPC_A",          "UPC_E0",          "UPC_E1", "UPC Supp2",       "UPC Supp5", "EAN128A",
      "EAN128B",         "EAN128C"};
  // Indexed by enum value; the table has 23 names matching the 23 enumerators, and an index past
  // the end gives an empty string.
  const auto i = static_cast<std::size_t>(Type);
  return i < std::size(names) ? QString::fromLatin1(names[i]) : QString();
}

bool frxBarcodeDigitsOnly(TfrxBarcodeType Type) {
  // Every type not listed is digits-only, including Code128C, EAN128C, the 2 of 5 codes, MSI,
  // PostNet and all EAN and UPC types.
  switch (Type) {
    case T::bcCode39:
    case T::bcCode39Extended:
    case T::bcCode128A:
    case T::bcCode128B:
    case T::bcCode128C:
    case T::bcCode93:
    case T::bcCode93Extended:
    case T::bcCodeCodabar:
    case T::bcCodeEAN128A:
    case T::bcCodeEAN128B:
      return false;
    default:
      return true;
  }
}

char frxModulo10(const QByteArray& Digits) {
  int sum = 0;
  // Non-digits are skipped without advancing n, so weights stay aligned to the digits. Example:
  // "123" gives 9 + 2 + 3 = 14, and the check is 6.
  for (qsizetype i = Digits.size() - 1, n = 0; i >= 0; --i) {
    if (!IsDigit(Digits[i])) continue;
    sum += (Digits[i] - '0') * (n++ % 2 ? 1 : 3);
  }
  return char('0' + (10 - sum % 10) % 10);
}

TfrxBarcodeEncoding frxEncodeBarcode(TfrxBarcodeType Type, const QByteArray& Text, bool Checksum,
                                     TfrxCheckSumMethod Method) {
  // Rejects values beyond the last enumerator before any table is indexed by the type.
  if (static_cast<unsigned>(Type) > static_cast<unsigned>(T::bcCodeEAN128C))
    Fail(kClassName + QStringLiteral(": wrong BarcodeType"));
  QByteArray text = Text;
  if (frxBarcodeDigitsOnly(Type)) {
    text = Trimmed(text);
    QByteArray tested = text;
    // The FNC1 markers of EAN128C are left out only for the numeric test; the text itself keeps
    // them for PadPairs and Code128.
    if (Type == T::bcCodeEAN128C) tested.replace(kFnc1Text, "");
    for (char c : tested)
      if (!IsDigit(c)) Fail(QStringLiteral("Barcode must be numeric"));
  }
  const bool modulo10 = Method == TfrxCheckSumMethod::csmModulo10;
  // With csmNone this returns the digits unchanged, so Checksum adds nothing for the types using
  // it.
  auto withCheck = [&](const QByteArray& Digits) { return modulo10 ? Digits + frxModulo10(Digits) : Digits; };

  TfrxBarcodeEncoding e;
  switch (Type) {
    case T::bcCode_2_5_interleaved:
      // Example: "1234567" with Checksum gets check 0, giving "12345670". Without Checksum, "123"
      // becomes "0123".
      if (Checksum && text.size() % 2) text = withCheck(text);
      // A digit left without a partner would be shown but not encoded.
      if (text.size() % 2) text.prepend('0');
      e.Pattern = Interleaved(text);
      break;
    case T::bcCode_2_5_industrial:
      e.Pattern = Industrial(text);
      break;
    case T::bcCode_2_5_matrix:
      e.Pattern = Matrix(text);
      break;
    case T::bcCode39:
      e.Pattern = Code39(text, Checksum);
      break;
    case T::bcCode39Extended: {
      static constexpr char shifts[4] = {'$', '%', '/', '+'};
      // Code 39 encodes the shift sequence, so the checksum also covers the shift characters.
      e.Pattern = Code39(ToFullAscii(text, shifts), Checksum);
      break;
    }
    case T::bcCode128A:
    case T::bcCode128B:
    case T::bcCode128C:
    case T::bcCodeEAN128A:
    case T::bcCodeEAN128B:
    case T::bcCodeEAN128C: {
      const bool ean = Type == T::bcCodeEAN128A || Type == T::bcCodeEAN128B || Type == T::bcCodeEAN128C;
      // The check digit is computed without the markers and appended before PadPairs. This way set
      // C pads the stretch that includes it.
      if (ean && Checksum && modulo10) text += frxModulo10(QByteArray(text).replace(kFnc1Text, ""));
      if (Type == T::bcCode128C || Type == T::bcCodeEAN128C) text = PadPairs(text);
      e.Pattern = Code128(Type, text);
      // The shown text keeps the padding and check digit but loses the markers.
      text.replace(kFnc1Text, "");
      break;
    }
    case T::bcCode93:
      e.Pattern = Code93(text);
      break;
    case T::bcCode93Extended:
      e.Pattern = Code93(ToFullAscii(text, kCode93Shifts));
      break;
    case T::bcCodeMSI:
      e.Pattern = Msi(text);
      break;
    case T::bcCodePostNet:
      e.Pattern = PostNet(text);
      break;
    case T::bcCodeCodabar:
      e.Pattern = Codabar(text);
      break;
    case T::bcCodeEAN8:
      // With Checksum the rightmost 7 digits after padding get a check. Example: "123" becomes
      // "0000123", then "00001236". Without Checksum the text is only padded, so a text over 8
      // digits fails the length test.
      text = Checksum ? withCheck(PadLeft(text, 7).right(7)) : PadLeft(text, 8);
      RequireLength(text, 8, Type);
      e.Pattern = EanUpc(text.left(4), "AAAA", text.mid(4));
      break;
    case T::bcCodeEAN13:
      // A 13-digit text is used as it stands, even with Checksum. A shorter one is padded, and
      // with Checksum its last 12 digits get a fresh check digit.
      if (text.size() != 13) {
        text = PadLeft(text, 13);
        if (Checksum) text = withCheck(text.mid(1, 12));
      }
      RequireLength(text, 13, Type);
      // The first digit has no bars of its own; it only chooses the parity of the six left digits.
      e.Pattern = EanUpc(text.mid(1, 6), kEan13Parity[text[0] - '0'], text.mid(7));
      break;
    case T::bcCodeUPC_A:
      // With the check digit computed, the data are the first 11 digits of
      // the text padded to 11, so that an 11-digit text keeps its last digit.
      text = Checksum ? withCheck(PadLeft(text, 11).left(11)) : PadLeft(text, 12);
      RequireLength(text, 12, Type);
      e.Pattern = EanUpc(text.left(6), "AAAAAA", text.mid(6));
      break;
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1: {
      // Six digits and the check digit; with the check digit computed, a
      // six-digit text is all data.
      text = PadLeft(text, Checksum ? 6 : 7);
      // A placeholder for the check digit, so the length test passes; it is overwritten below.
      if (Checksum && text.size() == 6) text += '0';
      RequireLength(text, 7, Type);
      // The check digit of the UPC-A number the symbol stands for, as
      // scanners verify it.
      const bool e1 = Type == T::bcCodeUPC_E1;
      const char check = frxModulo10(ExpandUpcE(e1 ? '1' : '0', text.left(6)));
      if (Checksum) text[6] = check;
      // Parity follows the computed check even when Checksum is off and the text carries its own
      // seventh digit.
      QByteArray parity(kUpcEParity[check - '0'].data(), 6);
      // Number system 1 uses the opposite parity of number system 0.
      if (e1)
        for (char& p : parity) p = p == 'A' ? 'B' : 'A';
      e.Pattern = "505";
      for (int i = 0; i < 6; ++i) AppendEanDigit(e.Pattern, text[i], parity[i]);
      e.Pattern += "050505";
      break;
    }
    case T::bcCodeUPC_Supp2: {
      text = PadLeft(text, 2);
      RequireLength(text, 2, Type);
      static constexpr std::array<std::string_view, 4> parity = {"AA", "AB", "BA", "BB"};
      // The value mod 4 picks the parity. Example: "34" gives 2, so "BA".
      e.Pattern = AddOn(text, parity[text.toInt() % 4]);
      break;
    }
    case T::bcCodeUPC_Supp5: {
      text = PadLeft(text, 5);
      RequireLength(text, 5, Type);
      const char check = Supp5Check(text);
      e.Pattern = AddOn(text, kSupp5Parity[check - '0']);
      // The check digit always sets the parity, but it enters the shown text only with Checksum.
      if (Checksum) text += check;
      break;
    }
  }
  e.ShownText = text;
  // The extended types show the caller's text; shift sequences exist only in the pattern.
  if (Type == T::bcCode39Extended || Type == T::bcCode93Extended) e.ShownText = Text;
  return e;
}
