#include "storage/gml_rtf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

QByteArray Written(const TGmlRtf& Doc) {
  QByteArray out;
  Doc.Serialize(out);
  return out;
}

const TGmlRtfControl* Word(const TGmlNode* Node) { return dynamic_cast<const TGmlRtfControl*>(Node); }

// The kind of a node and what it holds, as a short text: "\name[value]",
// "'hex", "^symbol", "text" in quotes, "{n}" for a group of n nodes.
std::string Describe(const TGmlNode* Node) {
  if (const auto* w = Word(Node))
    return "\\" + Node->GetHeader().toStdString() + (w->HasValue() ? std::to_string(w->GetValue()) : "");
  if (const auto* n = dynamic_cast<const TGmlRtfNumber*>(Node)) return "'" + std::to_string(n->Value());
  if (const auto* s = dynamic_cast<const TGmlRtfSymbol*>(Node)) return std::string("^") + s->Symbol();
  if (dynamic_cast<const TGmlRtfText*>(Node)) return "\"" + Node->GetBody().toStdString() + "\"";
  return "{" + std::to_string(Node->NodesCount()) + "}";
}

std::string List(const TGmlNode* Node) {
  std::string out;
  for (const TGmlNode* sub : Node->Nodes()) out += (out.empty() ? "" : " ") + Describe(sub);
  return out;
}

TEST(TGmlRtfParser, NodesOfEachKind) {
  const struct {
    const char* Text;
    const char* Root;     // the root's list
    const char* Written;  // the document written back
  } cases[] = {
      // The delimiting blank is consumed; the writer puts one back before text.
      {R"({\rtf1\ansi Hola\par})", "{4}", R"({\rtf1\ansi Hola\par})"},
      {R"(\fs-20\b+1 x)", R"(\fs-20 \b1 "x")", R"(\fs-20\b1 x)"},
      // A sign without digits is consumed; the letter after it is text.
      {R"(\b-x)", R"(\b "x")", R"(\b x)"},
      // At most ten digits and 32 letters belong to a word.
      {R"(\li12345678901)", R"(\li1234567890 "1")", R"(\li1234567890 1)"},
      {"\\abcdefghijklmnopqrstuvwxyzabcdefgh1", R"(\abcdefghijklmnopqrstuvwxyzabcdef "gh1")",
       "\\abcdefghijklmnopqrstuvwxyzabcdef gh1"},
      // Ten digits beyond 32 bits wrap; nothing is read for \bin's count.
      {R"(\bin9999999999 ab)", R"(\bin1410065407 "ab")", R"(\bin1410065407 ab)"},
      {R"(\'E9\'e9)", "'233 '233", R"(\'e9\'e9)"},
      // Not hexadecimal, or cut short: a control symbol and text.
      {R"(\'g9)", R"(^' "g9")", R"(\'g9)"},
      {R"(a\'e)", R"("a" ^' "e")", R"(a\'e)"},
      {R"(\\\{\}\~)", R"(^\ ^{ ^} ^~)", R"(\\\{\}\~)"},
      // Line breaks belong to text and are not written back.
      // No blank before a text of line breaks alone: it writes nothing.
      {"\\b\r\n\\i x", "\\b \"\r\n\" \\i \"x\"", R"(\b\i x)"},
      // Groups of line breaks alone would write as "{}", which reads back as
      // nothing at all: they are left out, and a text after them is still
      // kept apart from the word before them.
      {"\\b{\r\n}5", "\\b {1} \"5\"", R"(\b 5)"},
      {"{\\b x{\r\n{\n}}}", "{3}", R"({\b x})"},
      {"a\r\nb\\par\nc", "\"a\r\nb\" \\par \"\nc\"", R"(ab\par c)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TGmlRtf doc(c.Text);
    EXPECT_EQ(List(doc.Root()), c.Root);
    EXPECT_EQ(Written(doc), c.Written);
  }
  const TGmlRtf doc(R"({\rtf1\ansi Hola\par})");
  EXPECT_EQ(List(doc.Root()->Node(0)), R"(\rtf1 \ansi "Hola" \par)");
}

TEST(TGmlRtfParser, MalformedTextEndsTheListWhereItCannotBeRead) {
  const struct {
    std::string Text;
    const char* Root;
  } cases[] = {
      {"ab}cd", R"("ab")"},             // a stray "}" ends the root's list
      {R"(x{\rtf1 {\b y})", R"("x")"},  // the outer group lacks its "}"
      {R"(x{\rtf1 {} y})", R"("x")"},   // an empty group fails every group around it
      {R"({\b a}{\i b)", R"({2})"},     // the second group is never closed
      {"ab\\", R"("ab")"},              // a backslash at the end is nothing
      {std::string(100000, '{') + "x" + std::string(99999, '}'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 40));
    const TGmlRtf doc(QByteArray::fromStdString(c.Text));
    EXPECT_EQ(List(doc.Root()), c.Root);
  }
}

TEST(TGmlRtfParser, DeepNestingIsReadWrittenAndFreedWithoutRecursion) {
  const QByteArray text = QByteArray(100000, '{') + "\\b x" + QByteArray(100000, '}');
  auto doc = std::make_unique<TGmlRtf>(text);
  ASSERT_EQ(doc->Root()->NodesCount(), 1);
  EXPECT_EQ(Written(*doc), text);
  EXPECT_EQ(Word(doc->Root()->Find("b"))->HasValue(), false);
  EXPECT_EQ(doc->Root()->FindAll("").size(), 100000u + 3u);
  doc.reset();
}

TEST(TGmlRtfParser, TooShortATextIsRefused) {
  for (const char* text : {"", "x"}) {
    try {
      TGmlRtf doc(text);
      ADD_FAILURE() << "no error for \"" << text << "\"";
    } catch (const Exception& e) {
      const int n = int(strlen(text));
      EXPECT_EQ(e.Message(), QStringLiteral("Range for parsing [0, %1) is out of bounds [0, %1)").arg(n));
    }
  }
}

TEST(TGmlRtfTables, FontsAndColours) {
  const TGmlRtf doc(R"({\rtf1{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1 Courier New;}})"
                    R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\f1\cf2 x})");
  ASSERT_EQ(doc.FontsCount(), 2);
  EXPECT_EQ(doc.Font(0)->GetIndex(), 0);
  EXPECT_EQ(doc.Font(0)->GetCharset(), 0);
  EXPECT_EQ(doc.Font(0)->GetName(), "Arial");
  EXPECT_EQ(doc.Font(1)->GetIndex(), 1);
  EXPECT_EQ(doc.Font(1)->GetCharset(), 0);
  EXPECT_EQ(doc.Font(1)->GetName(), "Courier New");
  EXPECT_EQ(doc.Font(2), nullptr);
  ASSERT_EQ(doc.ColorsCount(), 2);
  EXPECT_EQ(doc.Color(0)->Serialize(), "\\red255\\green0\\blue0");
  EXPECT_EQ(doc.Color(1)->Serialize(), "\\red0\\green0\\blue255");
  EXPECT_EQ(doc.Color(-1), nullptr);

  const TGmlRtf none(R"({\rtf1 plain})");
  EXPECT_EQ(none.FontsCount(), 0);
  EXPECT_EQ(none.ColorsCount(), 0);

  for (const char* bad : {R"({\colortbl;\red255\green0;})", R"({\colortbl;\red1\red2\green3\blue4;})"}) {
    try {
      TGmlRtf rejected(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Invalid RTF color table");
    }
  }
}

TEST(TGmlRtfNodes, FindSelectRemoveAndWriteParts) {
  TGmlRtf doc(R"({\rtf1{\b a\par}\pard b\pard c})");
  TGmlNode* group = doc.Root()->Node(0);
  // Depth first: the \par inside the inner group comes before the later \pard.
  EXPECT_EQ(Describe(group->Find("par")), "\\par");
  EXPECT_EQ(group->Find("par")->Parent(), group->Node(1));
  EXPECT_EQ(group->Find("nothing"), nullptr);
  EXPECT_EQ(group->FindAll("pard").size(), 2u);
  EXPECT_EQ(group->FindAll("pard", 1).size(), 1u);
  EXPECT_EQ(group->FindAll("").front(), group);
  EXPECT_EQ(group->Node(3)->SelfSubIndex(), 3);
  EXPECT_EQ(doc.Root()->SelfSubIndex(), -1);
  EXPECT_EQ(group->Node(99), nullptr);
  EXPECT_EQ(group->Select(2, 3).size(), 2u);
  EXPECT_EQ(group->Select(4).size(), 2u);

  const std::function<void()> bad[] = {
      [&] { group->Select(-1, 2); },
      [&] { group->Select(3, 2); },
      [&] { group->Select(0, 6); },
      [&] {
        QByteArray out;
        static_cast<TGmlRtfNode*>(group)->SerializeSubNodes(out, 2, 9);
      },
      [&] { doc.Char(doc.Length()); },
      [&] { Word(group->Node(2))->GetValue(); },
  };
  const QString messages[] = {
      "Invalid range of subnodes [-1, 2]",
      "Invalid range of subnodes [3, 2]",
      "Invalid range of subnodes [0, 6]",
      "Invalid range [2, 9] for serialization",
      QStringLiteral("index %1 is out of bounds [0, %2]").arg(doc.Length()).arg(doc.Length() - 1),
      "RTF control word doesn't have a value"};
  for (size_t i = 0; i < std::size(bad); ++i) {
    try {
      bad[i]();
      ADD_FAILURE() << "no error for case " << i;
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(messages[i])) << e.Message().toStdString();
    }
  }

  // Sub-nodes written alone keep the blank before a following text.
  QByteArray part;
  static_cast<TGmlRtfNode*>(group)->SerializeSubNodes(part, 2, 3);
  EXPECT_EQ(part, "\\pard b");

  // Words lose their nodes; a borrowing group writes the rest and frees
  // only its list when it goes.
  const int first = group->Find("pard")->SelfSubIndex();
  for (TGmlNode* pard : group->FindAll("pard")) pard->Remove(true);
  EXPECT_EQ(group->FindAll("pard").size(), 0u);
  {
    TGmlRtfGroup body(&doc, group->Select(first));
    QByteArray out;
    body.Serialize(out);
    EXPECT_EQ(out, "{bc}");
  }
  static_cast<TGmlRtfControl*>(group->Node(0))->SetValue(2);
  EXPECT_EQ(Written(doc), R"({\rtf2{\b a\par}bc})");
  group->Node(0)->SetHeader("ansi");
  EXPECT_EQ(Written(doc), R"({\ansi2{\b a\par}bc})");
}

}  // namespace
