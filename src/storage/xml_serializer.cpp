#include "storage/xml_serializer.h"

#include <QBuffer>
#include <QHash>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/string_list.h"
#include "storage/code_page.h"
#include "storage/property_records.h"
#include "storage/value_text.h"
#include "storage/xml_document.h"
#include "storage/xml_escape.h"
#include "storage/xml_item.h"
#include "storage/xml_reader.h"

namespace {

// --- property look-up by name, letter case ignored ---

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
  return QChar::toCaseFolded(c);
}

struct TCaseInsensitiveHash {
  size_t operator()(QStringView Name) const {
    size_t h = 14695981039346656037ull;
    for (QChar c : Name) h = (h ^ FoldCase(c.unicode())) * 1099511628211ull;
    return h;
  }
};

struct TCaseInsensitiveEqual {
  bool operator()(QStringView A, QStringView B) const {
    if (A.size() != B.size()) return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
      const char16_t a = A[i].unicode(), b = B[i].unicode();
      if (a >= 0x80 || b >= 0x80) return A.compare(B, Qt::CaseInsensitive) == 0;
      if (FoldCase(a) != FoldCase(b)) return false;
    }
    return true;
  }
};

using TPropIndex = std::unordered_map<QStringView, const TPropInfo*, TCaseInsensitiveHash, TCaseInsensitiveEqual>;

// TClassInfo::FindProp with a hash instead of a walk over the table: pages
// are rebuilt attribute by attribute, object after object. Class descriptions
// live as long as the program (the class registry keeps pointers to them),
// so they may key the cache; each thread keeps its own.
const TPropInfo* FindProperty(const TClassInfo& Class, QStringView Name) {
  thread_local std::unordered_map<const TClassInfo*, TPropIndex> cache;
  // Consecutive look-ups mostly ask the same class.
  thread_local const TClassInfo* lastClass = nullptr;
  thread_local const TPropIndex* lastIndex = nullptr;
  if (&Class != lastClass) {
    auto it = cache.find(&Class);
    if (it == cache.end()) {
      TPropIndex index;
      // The first of two equal names wins, as in FindProp.
      for (const TPropInfo* prop : Class.AllProps()) index.emplace(QStringView(prop->Name), prop);
      it = cache.emplace(&Class, std::move(index)).first;
    }
    lastClass = &Class;
    lastIndex = &it->second;
  }
  const auto found = lastIndex->find(Name);
  return found == lastIndex->end() ? nullptr : found->second;
}

// TClassRegistry::FindClass for the few class names a page is built from,
// without upper-casing each one again. Only classes found are kept: classes
// are registered, never removed.
const TClassInfo* FindClassByName(QStringView Name) {
  thread_local QHash<QString, const TClassInfo*> found;
  if (const auto it = found.constFind(Name.toString()); it != found.cend()) return it.value();
  const TClassInfo* info = TClassRegistry::FindClass(Name);
  if (info) found.insert(Name.toString(), info);
  return info;
}

// --- value texts ---

bool IsBlank(QChar c) { return c.unicode() <= ' '; }

QStringView TrimmedBlanks(QStringView Text) {
  while (!Text.isEmpty() && IsBlank(Text.front())) Text = Text.mid(1);
  while (!Text.isEmpty() && IsBlank(Text.back())) Text.chop(1);
  return Text;
}

// Integer text: optional sign, then decimal digits or "$" / "0x" and
// hexadecimal digits; blanks around it are allowed. Null on anything else
// and on values outside the 32-bit range.
std::optional<qint64> ParseInteger(QStringView Text) {
  Text = TrimmedBlanks(Text);
  bool negative = false;
  if (!Text.isEmpty() && (Text.front() == u'-' || Text.front() == u'+')) {
    negative = Text.front() == u'-';
    Text = Text.mid(1);
  }
  int base = 10;
  if (Text.startsWith(u'$')) {
    base = 16;
    Text = Text.mid(1);
  } else if (Text.startsWith(u"0x", Qt::CaseInsensitive)) {
    base = 16;
    Text = Text.mid(2);
  }
  if (Text.isEmpty()) return std::nullopt;
  qint64 value = 0;
  for (QChar c : Text) {
    const char16_t u = c.unicode();
    const int digit = u >= '0' && u <= '9'                 ? u - '0'
                      : base == 16 && u >= 'a' && u <= 'f' ? u - 'a' + 10
                      : base == 16 && u >= 'A' && u <= 'F' ? u - 'A' + 10
                                                           : -1;
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (negative) value = -value;
  // Hexadecimal texts name the 32 bits (colours such as $FF000000).
  if (base == 16 && value > INT32_MAX && value <= UINT32_MAX) value -= qint64(1) << 32;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

qint64 TextToInteger(QStringView Text) {
  if (const auto value = ParseInteger(Text)) return *value;
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
}

// A float written with "," or "." as the decimal separator; blanks anywhere
// are dropped.
double TextToFloat(QStringView Text) {
  char buffer[64];
  size_t n = 0;
  bool fits = true;
  for (QChar c : Text) {
    if (IsBlank(c)) continue;
    if (c.unicode() >= 0x80 || n == sizeof buffer) {
      fits = false;
      break;
    }
    buffer[n++] = c == u',' ? '.' : char(c.unicode());
  }
  const char* begin = buffer;
  if (n > 0 && *begin == '+') ++begin;
  double value = 0;
  if (fits && n > 0) {
    const auto [end, error] = std::from_chars(begin, buffer + n, value);
    if (error == std::errc() && end == buffer + n) return value;
  }
  throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
}

QString Unescaped(QStringView Value) {
  return Value.contains(u'&') ? UnescapeAttributeText(Value.toString()) : Value.toString();
}

// A list or memo text without its one trailing line break.
QString WithoutFinalBreak(QString Text) {
  if (Text.endsWith(QLatin1StringView("\r\n"))) Text.chop(2);
  return Text;
}

QString VariantText(const QVariant& Value, QChar DecimalSeparator) {
  switch (Value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return FloatToStr(Value.toDouble(), DecimalSeparator);
    case QMetaType::Bool:
      return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return Value.toString();
  }
}

void AppendAttribute(QString& Out, QStringView Add, QStringView Name, QStringView Value) {
  Out += u' ';
  Out += Add;
  Out += Name;
  Out += u"=\"";
  Out += Value;
  Out += u'"';
}

QString OrdinalText(const TPropInfo& Prop, qint64 Value) {
  if (Prop.Kind == TTypeKind::tkEnumeration && Prop.Enum && Value >= 0 && Value < Prop.Enum->Names.size())
    return Prop.Enum->Names[qsizetype(Value)];
  return QString::number(Value);
}

// The custom data of an object as property records; empty when it has none.
QByteArray CustomData(const TPersistent& Obj) {
  std::vector<std::pair<QString, QByteArray>> records;
  Obj.DefineProperties(records);
  QByteArray bytes;
  if (records.empty()) return bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  TfrxPropertyRecordWriter writer(buffer);
  for (const auto& [name, value] : records) writer.WriteBinaryProperty(name, value);
  return bytes;
}

// --- attribute texts ---

// Calls Apply(name, value) for every name="value" of Text in order. True when
// the text ends after complete attributes and blanks; false when it ends in
// anything else, which text appended to it would then complete.
template <class ApplyAttribute>
bool ForEachAttribute(QStringView Text, ApplyAttribute&& Apply) {
  // Plain loops: the texts are short and many, too short for a library search.
  const char16_t* const begin = Text.utf16();
  const char16_t* const end = begin + Text.size();
  const auto find = [end](const char16_t* From, char16_t What) {
    while (From < end && *From != What) ++From;
    return From;
  };
  const char16_t* p = begin;
  while (p < end) {
    while (p < end && *p <= u' ') ++p;
    if (p == end) return true;
    const char16_t* equals = find(p, u'=');
    if (equals == end) return false;
    QStringView name(p, equals);
    while (!name.isEmpty() && IsBlank(name.back())) name.chop(1);
    if (name.isEmpty()) return false;
    const char16_t* open = find(equals + 1, u'"');
    if (open == end) return false;
    const char16_t* close = find(open + 1, u'"');
    p = close == end ? end : close + 1;
    Apply(name, QStringView(open + 1, close));
    if (close == end) return false;
  }
  return true;
}

// The names ApplyAttribute handles otherwise than by setting the property
// of that name on Target.
bool IsSpecialName(QStringView Name, const TPersistent& Target) {
  if (Name.size() == 1 || Name == u"Text" || Name == u"PropData") return true;
  return Name == u"Name" && dynamic_cast<const TfrxComponent*>(&Target);
}

// The value ApplyProperty would set from Value; none when it sets nothing or
// the text is not a value of the property's kind.
std::optional<TPropValue> ConvertedValue(const TPropInfo& Prop, QStringView Value) {
  try {
    switch (Prop.Kind) {
      case TTypeKind::tkInteger:
      case TTypeKind::tkChar:
      case TTypeKind::tkSet:
        if (const auto number = ParseInteger(Value)) return TPropValue(*number);
        return std::nullopt;
      case TTypeKind::tkEnumeration: {
        const std::optional<qint64> number = ParseInteger(Value);
        const qint64 ordinal = number ? *number : Prop.Enum ? Prop.Enum->Find(Value) : -1;
        if (ordinal >= 0 && (!Prop.Enum || ordinal < Prop.Enum->Names.size())) return TPropValue(ordinal);
        return std::nullopt;
      }
      case TTypeKind::tkFloat:
        return TPropValue(TextToFloat(Value));
      case TTypeKind::tkString:
      case TTypeKind::tkMethod:
        return TPropValue(Unescaped(Value));
      case TTypeKind::tkVariant:
        return TPropValue(QVariant(Unescaped(Value)));
      case TTypeKind::tkClass:
        return std::nullopt;  // references wait for the whole tree
    }
  } catch (const Exception&) {
    // Applied from the text, which reports the problem.
  }
  return std::nullopt;
}

// Marks an object and its ancestor as being written for the time of one
// ObjToXML.
class TWritingMark {
 public:
  TWritingMark() = default;
  ~TWritingMark() {
    for (int i = FCount - 1; i >= 0; --i) FComponent[i]->IsWriting = FWas[i];
  }
  TWritingMark(const TWritingMark&) = delete;
  TWritingMark& operator=(const TWritingMark&) = delete;

  void Mark(const TfrxComponent* Component) {
    if (!Component || FCount == 2) return;
    // The flag is a mode of the object, not part of the value being written.
    FComponent[FCount] = const_cast<TfrxComponent*>(Component);
    FWas[FCount] = Component->IsWriting;
    FComponent[FCount++]->IsWriting = true;
  }

 private:
  TfrxComponent* FComponent[2] = {};
  bool FWas[2] = {};
  int FCount = 0;
};

const TPersistent* SubObject(const TPropInfo& Prop, const TPersistent* Obj) {
  return Obj ? std::get<TPersistent*>(Prop.Get(*Obj)) : nullptr;
}

}  // namespace

quint32 frxCRC32(QByteArrayView Data) {
  static const auto table = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  quint32 crc = 0xFFFFFFFFu;
  for (char byte : Data) crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

TfrxXMLSerializer::TfrxXMLSerializer(QIODevice* AStream) : Stream(AStream), FDecimalSeparator(DecimalSeparator()) {}

void TfrxXMLSerializer::AddError(const QString& Message) {
  const auto less = [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; };
  const auto at = std::lower_bound(FErrors.begin(), FErrors.end(), Message, less);
  if (at == FErrors.end() || less(Message, *at)) FErrors.insert(at, Message);
}

// --- writing ---

QString TfrxXMLSerializer::ObjToXML(const TPersistent* Obj, const QString& Add, const TPersistent* Ancestor) {
  QString out;
  if (Obj) WriteObject(out, *Obj, Add, Ancestor);
  return out;
}

void TfrxXMLSerializer::WriteObject(QString& Out, const TPersistent& Obj, QStringView Add,
                                    const TPersistent* Ancestor) {
  const auto* component = dynamic_cast<const TfrxComponent*>(&Obj);
  TWritingMark mark;
  mark.Mark(component);
  if (component && !Ancestor && OnGetAncestor) Ancestor = OnGetAncestor(component->Name());
  // Properties are read from the ancestor through Obj's table.
  if (Ancestor && &Ancestor->ClassInfo() != &Obj.ClassInfo()) Ancestor = nullptr;
  const auto* ancestorComponent = dynamic_cast<const TfrxComponent*>(Ancestor);
  mark.Mark(ancestorComponent);

  for (const TPropInfo* prop : Obj.ClassInfo().AllProps())
    if (prop->IsStored(Obj)) WriteProperty(Out, Obj, *prop, Add, Ancestor);

  if (component && component->IsTextObject()) {
    const QString text = component->MemoText();
    if (!ancestorComponent || ancestorComponent->MemoText() != text)
      AppendAttribute(Out, {}, u"Text", EscapeAttributeText(WithoutFinalBreak(text)));
  }

  const QByteArray data = CustomData(Obj);
  if (!data.isEmpty() && (!Ancestor || frxCRC32(data) != frxCRC32(CustomData(*Ancestor))))
    AppendAttribute(Out, Add, u"PropData", QString::fromLatin1(BytesToHex(data)));
}

void TfrxXMLSerializer::WriteProperty(QString& Out, const TPersistent& Obj, const TPropInfo& Prop, QStringView Add,
                                      const TPersistent* Ancestor) {
  const TPropValue value = Prop.Get(Obj);
  switch (Prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet: {
      const qint64 v = std::get<qint64>(value);
      const bool differs =
          Ancestor ? v != std::get<qint64>(Prop.Get(*Ancestor)) : !Prop.HasDefault || v != Prop.Default;
      if (differs || SerializeDefaultValues) AppendAttribute(Out, Add, Prop.Name, OrdinalText(Prop, v));
      break;
    }
    case TTypeKind::tkFloat: {
      const double v = std::get<double>(value);
      if (!Ancestor || SerializeDefaultValues || std::abs(v - std::get<double>(Prop.Get(*Ancestor))) >= 0.000001)
        AppendAttribute(Out, Add, Prop.Name, FloatToStr(v, FDecimalSeparator));
      break;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkMethod: {
      const QString& v = std::get<QString>(value);
      const bool differs = Ancestor ? v != std::get<QString>(Prop.Get(*Ancestor)) : !v.isEmpty();
      if (differs || SerializeDefaultValues) AppendAttribute(Out, Add, Prop.Name, EscapeAttributeText(v));
      break;
    }
    case TTypeKind::tkVariant: {
      const QVariant& v = std::get<QVariant>(value);
      const QString text = VariantText(v, FDecimalSeparator);
      const bool differs = !Ancestor || v != std::get<QVariant>(Prop.Get(*Ancestor));
      if (!text.isEmpty() && (differs || SerializeDefaultValues))
        AppendAttribute(Out, Add, Prop.Name, EscapeAttributeText(text));
      break;
    }
    case TTypeKind::tkClass: {
      const TPersistent* sub = std::get<TPersistent*>(value);
      if (Prop.IsReference) {
        WriteReference(Out, sub, Prop, Add, Ancestor);
      } else if (const auto* list = dynamic_cast<const TStringList*>(sub)) {
        const auto* ancestorList = dynamic_cast<const TStringList*>(SubObject(Prop, Ancestor));
        const QString text = list->Text();
        if (!ancestorList || ancestorList->Text() != text)
          AppendAttribute(Out, Add, Prop.Name + QStringLiteral(".Text"), EscapeAttributeText(WithoutFinalBreak(text)));
      } else if (sub) {
        WriteObject(Out, *sub, Add.toString() + Prop.Name + u'.', SubObject(Prop, Ancestor));
      }
      break;
    }
  }
}

QString TfrxXMLSerializer::ReferenceName(const TPersistent* Component) const {
  const auto* component = dynamic_cast<const TfrxComponent*>(Component);
  if (!component) return {};
  // Every object of a report belongs to the report; one that belongs to
  // another report than the tree being written cannot be named from it.
  const TfrxComponent* report = component->Parent() ? component->Parent()->GetReport() : nullptr;
  if (report && Owner && report != Owner->GetReport()) return {};
  return component->Name();
}

void TfrxXMLSerializer::WriteReference(QString& Out, const TPersistent* Value, const TPropInfo& Prop, QStringView Add,
                                       const TPersistent* Ancestor) {
  const TPersistent* ancestorValue = SubObject(Prop, Ancestor);
  if (!Value) {
    if (ancestorValue) AppendAttribute(Out, Add, Prop.Name, u"nil");
    return;
  }
  const QString name = ReferenceName(Value);
  if (name.isEmpty()) return;
  if (ancestorValue && ReferenceName(ancestorValue).compare(name, Qt::CaseInsensitive) == 0) return;
  AppendAttribute(Out, Add, Prop.Name, EscapeAttributeText(name));
}

// --- reading ---

void TfrxXMLSerializer::XMLToObj(QStringView Text, TPersistent* Obj) {
  if (Obj) ApplyText(Text, *Obj, dynamic_cast<TfrxComponent*>(Obj));
}

void TfrxXMLSerializer::ApplyText(QStringView Text, TPersistent& Obj, TfrxComponent* Component) {
  ForEachAttribute(Text, [&](QStringView Name, QStringView Value) {
    try {
      ApplyAttribute(Obj, Component, Name, Value);
    } catch (const Exception& e) {
      AddError(e.Message());
    }
  });
}

void TfrxXMLSerializer::ApplyAttribute(TPersistent& Obj, TfrxComponent* Component, QStringView Name,
                                       QStringView Value) {
  // A dotted name walks through owned sub-objects; at a part that is none,
  // the rest, dots and all, is the name on the object reached.
  TPersistent* target = &Obj;
  for (qsizetype dot = Name.indexOf(u'.'); dot >= 0; dot = Name.indexOf(u'.')) {
    const TPropInfo* prop = FindProperty(target->ClassInfo(), Name.left(dot));
    if (!prop || prop->Kind != TTypeKind::tkClass || prop->IsReference) break;
    TPersistent* sub = std::get<TPersistent*>(prop->Get(*target));
    if (!sub) break;
    target = sub;
    Name = Name.mid(dot + 1);
  }
  // The object's component side is known; a sub-object's is asked for.
  const auto asComponent = [&]() -> TfrxComponent* {
    return target == &Obj ? Component : dynamic_cast<TfrxComponent*>(target);
  };

  // Special names, spelled exactly so.
  if (Name.size() == 1) {
    if (TfrxComponent* component = asComponent()) {
      switch (Name.front().unicode()) {
        case 'l':
          return component->SetLeft(TextToFloat(Value));
        case 't':
          return component->SetTop(TextToFloat(Value));
        case 'w':
          return component->SetWidth(TextToFloat(Value));
        case 'h':
          return component->SetHeight(TextToFloat(Value));
        case 'x':
          if (component->IsTextObject()) return component->SetMemoText(Unescaped(Value));
          break;
        case 'u':
          if (component->IsTextObject()) return component->SetMemoText(MemoValue(Value));
          break;
      }
    }
  } else if (Name == u"Text") {
    if (TfrxComponent* component = asComponent()) {
      if (component->IsTextObject()) return component->SetMemoText(MemoValue(Value));
    } else if (auto* list = dynamic_cast<TStringList*>(target)) {
      return list->SetText(Unescaped(Value));
    }
  } else if (Name == u"PropData") {
    const QByteArray data = HexToBytes(Value);
    try {
      TfrxPropertyRecordReader(data).ReadProperties(
          [target](const QString& RecordName, quint8, QByteArrayView RecordValue) {
            target->ReadProperty(RecordName, RecordValue);
          });
    } catch (const std::exception&) {
      // Data that cannot be interpreted is skipped.
    }
    return;
  } else if (Name == u"Name") {
    // The report keeps its own name.
    if (TfrxComponent* component = asComponent(); component && component->IsReport()) return;
  }

  const TPropInfo* prop = FindProperty(target->ClassInfo(), Name);
  if (prop && prop->Set) ApplyProperty(*target, *prop, Value);
}

void TfrxXMLSerializer::ApplyProperty(TPersistent& Obj, const TPropInfo& Prop, QStringView Value) {
  switch (Prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkSet:
      return Prop.Set(Obj, TextToInteger(Value));
    case TTypeKind::tkEnumeration: {
      // A number or a name; one that is not a member leaves the value as is.
      const std::optional<qint64> number = ParseInteger(Value);
      const qint64 ordinal = number ? *number : Prop.Enum ? Prop.Enum->Find(Value) : -1;
      if (ordinal >= 0 && (!Prop.Enum || ordinal < Prop.Enum->Names.size())) Prop.Set(Obj, ordinal);
      return;
    }
    case TTypeKind::tkFloat:
      return Prop.Set(Obj, TextToFloat(Value));
    case TTypeKind::tkString:
    case TTypeKind::tkMethod:
      return Prop.Set(Obj, Unescaped(Value));
    case TTypeKind::tkVariant:
      return Prop.Set(Obj, QVariant(Unescaped(Value)));
    case TTypeKind::tkClass:
      if (Prop.IsReference) FFixups.push_back({&Obj, &Prop, Unescaped(Value)});
      return;
  }
}

QString TfrxXMLSerializer::MemoValue(QStringView Value) const {
  QString text = Unescaped(Value);
  if (!OldFormat) return text;
  // Old-form documents kept the memo's UTF-8 bytes as code page characters.
  const std::string bytes = EncodeCodePage(text);
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

void TfrxXMLSerializer::ResolveFixups() {
  if (FFixups.empty()) return;
  // FindObject for every reference at the cost of one walk over the tree.
  const TfrxNameLookup lookUp(Owner);
  for (const TfrxFixupItem& fixup : FFixups) {
    TfrxComponent* found = lookUp.Find(fixup.Value);
    if (!found) continue;
    const TPropValue previous = fixup.PropInfo->Get(*fixup.Obj);
    try {
      fixup.PropInfo->Set(*fixup.Obj, static_cast<TPersistent*>(found));
      // A component of a class the property cannot hold leaves it unchanged.
      if (std::get<TPersistent*>(fixup.PropInfo->Get(*fixup.Obj)) != found) fixup.PropInfo->Set(*fixup.Obj, previous);
    } catch (const Exception& e) {
      AddError(e.Message());
    }
  }
  FFixups.clear();
}

void TfrxXMLSerializer::ReadPersistentStr(TfrxComponent* Root, TPersistent* Obj, QStringView Text) {
  Owner = Root;
  XMLToObj(Text, Obj);
  ResolveFixups();
}

// --- components ---

QString TfrxXMLSerializer::WriteComponentStr(const TfrxComponent* Component) {
  if (!Component) return {};
  QString text = Component->ClassName();
  WriteObject(text, *Component, {}, nullptr);
  return text;
}

void TfrxXMLSerializer::WriteComponent(const TfrxComponent* Component) {
  if (!Stream) throw EStreamError(QStringLiteral("No stream to write the component to"));
  const QByteArray bytes = '<' + WriteComponentStr(Component).toUtf8() + "/>";
  if (Stream->write(bytes) != bytes.size())
    throw EStreamError(QStringLiteral("Stream write error: %1").arg(Stream->errorString()));
}

TfrxComponent* TfrxXMLSerializer::CreateComponent(TfrxComponent* Root, QStringView ClassName, QStringView Attributes,
                                                  bool DontFixup) {
  if (!Root) throw Exception(QStringLiteral("A component read from text needs a parent"));
  Owner = Root;
  const TClassInfo* cls = FindClassByName(ClassName);
  std::unique_ptr<TfrxComponent> created = cls ? TfrxComponent::CreateByClass(*cls) : nullptr;
  if (!created) throw EClassNotFound(ClassName.toString());
  return ReadInto(Root, std::move(created), nullptr, Attributes, DontFixup);
}

TfrxComponent* TfrxXMLSerializer::ReadInto(TfrxComponent* Root, std::unique_ptr<TfrxComponent> Created,
                                           const TfrxPreparedComponent* Base, QStringView Attributes, bool DontFixup) {
  TfrxComponent* component = Root->Add(std::move(Created));
  component->IsLoading = true;
  if (Base) ApplyPrepared(*Base, *component);
  ApplyText(Attributes, *component, component);
  if (DontFixup)
    FFixups.clear();
  else
    ResolveFixups();
  component->IsLoading = false;
  if (!component->IsReport()) component->Loaded();
  return component;
}

std::unique_ptr<TfrxPreparedComponent> TfrxXMLSerializer::PrepareComponentStr(const QString& Text) {
  // ReadComponentStr trims the whole text and splits it at its first blank;
  // a base read on its own must give the same class name and attributes.
  if (Text.isEmpty() || IsBlank(Text.front())) return nullptr;
  auto prepared = std::make_unique<TfrxPreparedComponent>();
  prepared->FText = Text;
  const QStringView text(prepared->FText);
  const qsizetype blank = text.indexOf(u' ');
  const QStringView className = blank < 0 ? text : text.left(blank);
  if (std::any_of(className.begin(), className.end(), IsBlank)) return nullptr;
  prepared->FClass = FindClassByName(className);
  // A fresh object of the class shows which sub-objects a dotted name reaches.
  const std::unique_ptr<TfrxComponent> fresh =
      prepared->FClass ? TfrxComponent::CreateByClass(*prepared->FClass) : nullptr;
  if (!fresh) return nullptr;
  const bool clean =
      ForEachAttribute(blank < 0 ? QStringView() : text.mid(blank + 1), [&](QStringView Name, QStringView Value) {
        TfrxPreparedComponent::TAttribute& attribute = prepared->FAttributes.emplace_back();
        attribute.Name = Name;
        attribute.Value = Value;
        TPersistent* target = fresh.get();
        for (qsizetype dot = Name.indexOf(u'.'); dot >= 0; dot = Name.indexOf(u'.')) {
          const TPropInfo* prop = FindProperty(target->ClassInfo(), Name.left(dot));
          if (!prop || prop->Kind != TTypeKind::tkClass || prop->IsReference) break;
          TPersistent* sub = std::get<TPersistent*>(prop->Get(*target));
          if (!sub) return;  // another object may have one: applied from the text
          attribute.Path.push_back({&target->ClassInfo(), prop});
          target = sub;
          Name = Name.mid(dot + 1);
        }
        if (IsSpecialName(Name, *target)) return;
        const TPropInfo* prop = FindProperty(target->ClassInfo(), Name);
        if (!prop || !prop->Set) return;
        if (std::optional<TPropValue> value = ConvertedValue(*prop, Value)) {
          attribute.TargetClass = &target->ClassInfo();
          attribute.Prop = prop;
          attribute.Converted = std::move(*value);
        }
      });
  if (!clean) return nullptr;
  return prepared;
}

void TfrxXMLSerializer::ApplyPrepared(const TfrxPreparedComponent& Base, TfrxComponent& Component) {
  for (const TfrxPreparedComponent::TAttribute& attribute : Base.FAttributes) {
    try {
      // The converted value goes to an object of the class it was made for;
      // anything else is applied from the text.
      TPersistent* target = attribute.TargetClass ? &Component : nullptr;
      for (const auto& step : attribute.Path) {
        if (!target || &target->ClassInfo() != step.Class) {
          target = nullptr;
          break;
        }
        target = std::get<TPersistent*>(step.Prop->Get(*target));
      }
      if (target && &target->ClassInfo() == attribute.TargetClass)
        attribute.Prop->Set(*target, attribute.Converted);
      else
        ApplyAttribute(Component, &Component, attribute.Name, attribute.Value);
    } catch (const Exception& e) {
      AddError(e.Message());
    }
  }
}

TfrxComponent* TfrxXMLSerializer::ReadComponentStr(TfrxComponent* Root, QStringView Text, bool DontFixup) {
  Text = TrimmedBlanks(Text);
  if (Text.isEmpty()) return nullptr;
  const qsizetype blank = Text.indexOf(u' ');
  if (blank < 0) return CreateComponent(Root, Text, {}, DontFixup);
  return CreateComponent(Root, Text.left(blank), Text.mid(blank + 1), DontFixup);
}

TfrxComponent* TfrxXMLSerializer::ReadComponentStr(TfrxComponent* Root, const TfrxPreparedComponent& Base,
                                                   QStringView Text, bool DontFixup) {
  if (!Root) throw Exception(QStringLiteral("A component read from text needs a parent"));
  Owner = Root;
  return ReadInto(Root, TfrxComponent::CreateByClass(*Base.FClass), &Base, Text, DontFixup);
}

TfrxComponent* TfrxXMLSerializer::ReadComponent(TfrxComponent* Root) {
  if (!Stream) throw EStreamError(QStringLiteral("No stream to read the component from"));
  TfrxXMLItem item;
  {
    TfrxXMLReader reader(*Stream);
    reader.ReadRootItem(item);
  }
  return CreateComponent(Root, item.Name(), item.Text(), false);
}

// --- trees ---

void TfrxXMLSerializer::WriteRootComponent(const TfrxComponent* Root, bool SaveChildren, bool Streaming,
                                           TfrxXMLItem* Item) {
  if (!Root) return;
  if (!Item) {
    if (!Stream) throw EStreamError(QStringLiteral("No stream to write the components to"));
    TfrxXMLDocument document;
    document.AutoIndent = true;
    WriteRootComponent(Root, SaveChildren, Streaming, document.Root());
    document.SaveToStream(*Stream);
    return;
  }
  // Without recursion: a deep tree must not exhaust the stack.
  std::vector<std::pair<const TfrxComponent*, TfrxXMLItem*>> pending{{Root, Item}};
  while (!pending.empty()) {
    const auto [component, item] = pending.back();
    pending.pop_back();
    item->SetName(component->IsAncestor && !Streaming ? QStringLiteral("inherited") : component->ClassName());
    QString text;
    // Names are not stored properties; the tree carries them for all but the root.
    if (component != Root) text = QStringLiteral("Name=\"") + EscapeAttributeText(component->Name()) + u'"';
    WriteObject(text, *component, {}, nullptr);
    item->SetText(text);
    if (!SaveChildren) continue;
    for (int i = 0; i < component->ObjectCount(); ++i) pending.emplace_back(component->Objects(i), item->Add());
  }
}

void TfrxXMLSerializer::ReadRootComponent(TfrxComponent* Root, TfrxXMLItem* Item) {
  if (!Root) return;
  if (Item) return ReadTree(Root, *Item);
  if (!Stream) throw EStreamError(QStringLiteral("No stream to read the components from"));
  TfrxXMLDocument document;
  document.LoadFromStream(*Stream);
  OldFormat = document.OldVersion();
  ReadTree(Root, *document.Root());
}

void TfrxXMLSerializer::ReadTree(TfrxComponent* Root, const TfrxXMLItem& RootItem) {
  if (!Owner) Owner = Root;
  // Components already in the tree, by name, so that a stored component
  // that is there is reused; the first of equal names wins, as in FindObject.
  // Components read here are not added: a prepared page stored whole holds
  // many objects of one name, and each item is an object of its own.
  const TfrxNameLookup existing(Owner);
  const auto lookUp = [&](const QString& Name) { return Name.isEmpty() ? nullptr : existing.Find(Name); };

  std::vector<TfrxComponent*> read;
  const auto apply = [&](TfrxComponent* Component, const TfrxXMLItem& Item) {
    Component->IsLoading = true;
    ApplyText(Item.Text(), *Component, Component);
    read.push_back(Component);
  };

  // Depth first without recursion, children in their stored order.
  std::vector<std::pair<const TfrxXMLItem*, TfrxComponent*>> pending;
  const auto queueChildren = [&](const TfrxXMLItem& Item, TfrxComponent* Parent) {
    for (int i = Item.Count() - 1; i >= 0; --i) pending.emplace_back(Item.ChildAt(i), Parent);
  };
  apply(Root, RootItem);
  queueChildren(RootItem, Root);
  while (!pending.empty()) {
    const auto [item, parent] = pending.back();
    pending.pop_back();
    const bool inherited = SameXMLName(item->NameBytes(), "inherited");
    const QString className = item->Name();
    const TClassInfo* cls = inherited ? nullptr : TClassRegistry::FindClass(className);
    if (!inherited && !(cls && cls->Create && cls->InheritsFrom(TfrxComponent::StaticClassInfo()))) {
      AddError(QStringLiteral("Clase no encontrada ") + className);
      continue;
    }
    TfrxComponent* component = nullptr;
    try {
      component = lookUp(item->ReadProp(QStringLiteral("Name")));
    } catch (const Exception& e) {
      AddError(e.Message());  // a name that does not unescape names nothing
    }
    if (!component) {
      if (inherited) continue;
      component = parent->Add(TfrxComponent::CreateByClass(*cls));
    }
    apply(component, *item);
    queueChildren(*item, component);
  }
  ResolveFixups();
  for (TfrxComponent* component : read) component->IsLoading = false;
  for (TfrxComponent* component : read)
    if (!component->IsReport()) component->Loaded();
}
