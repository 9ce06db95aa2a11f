/*
 * Checks the key-to-text table TfrxResources. A lookup of an absent key returns the key itself, a
 * later entry for a key replaces the earlier one, and escapes in loaded XML are decoded in names
 * and texts. Only StrRes elements that have a Name become entries. Tables are filled either with
 * Add or by LoadFromXML on text that the Table helper wraps in a header and a Resources root, and
 * the stream test feeds the same bytes through a QBuffer. Malformed input must raise
 * TfrxInvalidXMLException, and the shared built-in table is checked against a sample of its known
 * texts.
 */
#include "storage/resources.h"

#include <gtest/gtest.h>

#include "test_printers.h"

#include <QBuffer>
#include <string>

#include "storage/xml_document.h"

namespace {

// Converts the lookup to std::string so that EXPECT_EQ can compare it with plain literals and
// print it readably on failure.
std::string Get(const TfrxResources& Table, const QString& Key) { return Table.Get(Key).toStdString(); }

// Puts the given StrRes elements between the XML header and a Resources root with CodePage 1252,
// so each test writes only its entries.
QByteArray Table(const char* Entries) {
  return QByteArray(
             "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"
             "<Resources CodePage=\"1252\">") +
         Entries + "</Resources>";
}

TEST(Resources, MissingKeyYieldsItself) {
  TfrxResources table;
  table.Add(QStringLiteral("obLine"), QStringLiteral("Línea"));
  EXPECT_EQ(Get(table, QStringLiteral("obLinea")), "obLinea");
  EXPECT_EQ(Get(table, QStringLiteral("9000")), "9000");
  // The integer overload looks up the number's decimal text: 9004 is absent and comes back as
  // "9004", as 8923 finds the entry added under "8923" below.
  EXPECT_EQ(table.Get(9004).toStdString(), "9004");
  // A null key falls back to itself too, which gives an empty result.
  EXPECT_EQ(Get(table, QString()), "");
  // Keys match exactly.
  EXPECT_EQ(Get(table, QStringLiteral("obline")), "obline");
  EXPECT_EQ(Get(table, QStringLiteral("obLine")), "Línea");
}

TEST(Resources, LaterEntryReplacesEarlier) {
  TfrxResources table;
  table.Add(QStringLiteral("8923"), QStringLiteral("Saludos"));
  table.Add(QStringLiteral("8923"), QStringLiteral("Un saludo"));
  EXPECT_EQ(table.Get(8923).toStdString(), "Un saludo");
  // Count counts distinct keys, so the replaced entry still leaves one.
  EXPECT_EQ(table.Count(), 1);

  // Within one table and across loads alike.
  table.LoadFromXML(
      Table("<StrRes Name=\"prDefault\" Text=\"uno\"/>"
            "<StrRes Name=\"prDefault\" Text=\"dos\"/>"
            "<StrRes Name=\"8923\" Text=\"Hasta luego\"/>"));
  EXPECT_EQ(Get(table, QStringLiteral("prDefault")), "dos");
  EXPECT_EQ(Get(table, QStringLiteral("8923")), "Hasta luego");
  // Only prDefault and 8923 remain, because the duplicate inside the XML and the reload of 8923
  // both replace instead of adding.
  EXPECT_EQ(table.Count(), 2);
}

TEST(Resources, EscapedTextsComeBackUnescaped) {
  TfrxResources table;
  table.LoadFromXML(
      Table("<StrRes Name=\"quoted\" Text=\"Error al crear &#34;a.dll&#34;!!\"/>"
            "<StrRes Name=\"lines\" Text=\"uno&#13;&#10;dos&#10;tres\"/>"
            "<StrRes Name=\"marks\" Text=\"a &#38; b &#60;c&#62; &amp;&quot;\"/>"
            "<StrRes Name=\"k&#34;ey\" Text=\"escaped name\"/>"
            "<StrRes Name=\"accents\" Text=\"Configuración avanzada, Contraseña\"/>"));
  // Both numeric references such as &#34; and named entities such as &amp; are decoded, and
  // accented UTF-8 letters pass through unchanged.
  EXPECT_EQ(Get(table, QStringLiteral("quoted")), "Error al crear \"a.dll\"!!");
  EXPECT_EQ(Get(table, QStringLiteral("lines")), "uno\r\ndos\ntres");
  EXPECT_EQ(Get(table, QStringLiteral("marks")), "a & b <c> &\"");
  // The Name attribute is unescaped as well, so the key becomes k"ey.
  EXPECT_EQ(Get(table, QStringLiteral("k\"ey")), "escaped name");
  EXPECT_EQ(Get(table, QStringLiteral("accents")), "Configuración avanzada, Contraseña");
}

TEST(Resources, ReadsOnlyStrResItemsWithAName) {
  TfrxResources table;
  table.LoadFromXML(
      Table("<!-- a comment -->"
            "<StrRes Name=\"a\" Text=\"A\"/>"
            "<Other Name=\"b\" Text=\"B\"/>"
            "<StrRes Text=\"nameless\"/>"
            "<strres Name=\"c\" Text=\"C\"/>"
            "<StrRes Name=\"empty\" Text=\"\"/>"));
  EXPECT_EQ(Get(table, QStringLiteral("a")), "A");
  // The Other element adds nothing, so "b" is absent and looks up as itself.
  EXPECT_EQ(Get(table, QStringLiteral("b")), "b");
  // Element names are matched regardless of letter case, so the lowercase strres is read, unlike
  // keys, which match exactly.
  EXPECT_EQ(Get(table, QStringLiteral("c")), "C");
  // An entry may hold an empty text; it then looks up as empty, not as its key.
  EXPECT_EQ(Get(table, QStringLiteral("empty")), "");
  // The three entries are a, c and empty: the comment, the Other element and the nameless StrRes
  // add none.
  EXPECT_EQ(table.Count(), 3);
}

TEST(Resources, LoadsFromAStream) {
  QByteArray xml = Table("<StrRes Name=\"obGrad\" Text=\"Gradiente\"/>");
  QBuffer buffer(&xml);
  // Stops the test if the buffer cannot be opened, since the load would then read nothing.
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TfrxResources table;
  table.LoadFromStream(buffer);
  EXPECT_EQ(Get(table, QStringLiteral("obGrad")), "Gradiente");
}

TEST(Resources, MalformedXMLRaises) {
  TfrxResources table;
  // This input lacks the XML header before its root.
  EXPECT_THROW(table.LoadFromXML("<Resources><StrRes Name=\"a\" Text=\"A\"/></Resources>"), TfrxInvalidXMLException);
  // This input has a '<' inside a tag.
  EXPECT_THROW(table.LoadFromXML(Table("<StrRes Name=\"a\" <Text=\"A\"/>")), TfrxInvalidXMLException);
}

TEST(Resources, BuiltInTableHoldsTheSpanishTexts) {
  const TfrxResources& table = frxResources();
  // frxResources returns the same object on every call.
  EXPECT_EQ(&table, &frxResources());

  struct Known {
    const char* key;
    const char* text;
  };
  const Known known[] = {
      {"8923", "Un saludo"},
      {"8924", "Enviar el correo a"},
      {"8900", "Enviar por E-mail"},
      {"8918", "Algunos campos obligatorios no se han rellenado"},
      {"8915", "Contraseña"},
      {"8919", "Configuración avanzada"},
      {"1", "Aceptar"},
      {"2", "Cancelar"},
      {"clFP3files", "Preparando el informe"},
      {"prDefault", "Por defecto"},
      {"prVirtual", "Virtual"},
      {"obChBox", "Casilla de verificación"},
      {"obLine", "Línea"},
      {"obBarC", "Código de Barras"},
      {"obRich", "Texto enriquecido"},
      {"prDupl", "Nombre Duplicado"},
      {"FolioforgeFile", "Archivo Folioforge"},
      {"EmailExport", "E-mail"},
  };
  // Each key is streamed with its failure, so the message tells which entry differs.
  for (const Known& k : known) EXPECT_EQ(Get(table, QString::fromUtf8(k.key)), k.text) << k.key;

  // The even-pages label exists, whatever its wording.
  EXPECT_NE(Get(table, QStringLiteral("ppEven")), "ppEven");
  // The spreadsheet export's split captions are meant to show their keys.
  for (int key = 9000; key <= 9004; ++key) EXPECT_EQ(table.Get(key).toStdString(), std::to_string(key));
}

}  // namespace
