#include "Document/Text/FaceSubstitutes.h"

#include <QFont>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <array>
#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>

namespace tarno {

namespace {

using Kind = FontFaceDescription::Kind;

constexpr int symbolCharset = 2;

// A PANOSE byte by position; nothing when the classification is absent or
// says "any" (0) or "no fit" (1) there.
std::optional<int> panoseByte(const std::string& panose, std::size_t index)
{
    if (panose.size() < 2 * (index + 1))
        return std::nullopt;
    const char* const start = panose.data() + 2 * index;
    int value = 0;
    if (std::from_chars(start, start + 2, value, 16).ptr != start + 2)
        return std::nullopt;
    return value > 1 ? std::optional(value) : std::nullopt;
}

bool isSymbolFace(const FontFaceDescription& face)
{
    constexpr int latinSymbol = 5;
    return face.charset == symbolCharset || panoseByte(face.panose, 0) == latinSymbol;
}

// The kind a face is, from its class, else from its classification.
Kind kindOf(const FontFaceDescription& face)
{
    if (face.kind != Kind::unstated)
        return face.kind;
    constexpr int latinText = 2;
    constexpr int latinHandWritten = 3;
    constexpr int monospaced = 9;
    const auto family = panoseByte(face.panose, 0);
    if (family == latinHandWritten)
        return Kind::script;
    if (family != latinText)
        return Kind::unstated;
    if (panoseByte(face.panose, 3) == monospaced)
        return Kind::modern;
    // Serif styles run from cove (2) to triangle (10); 11 to 13 are the
    // sans-serif ones; flared and rounded (14, 15) belong to neither.
    const auto serif = panoseByte(face.panose, 1);
    if (serif && *serif <= 10)
        return Kind::roman;
    if (serif && *serif <= 13)
        return Kind::swiss;
    return Kind::unstated;
}

// The generic family fontconfig knows for a kind. A decorative face has
// none: the generic "fantasy" resolves to a dingbat face here.
const char* genericFamily(Kind kind)
{
    switch (kind) {
    case Kind::roman:
        return "serif";
    case Kind::swiss:
        return "sans-serif";
    case Kind::modern:
        return "monospace";
    case Kind::script:
        return "cursive";
    default:
        return nullptr;
    }
}

// The language a Windows character set writes, for fontconfig to prefer a
// face covering it.
const char* languageOf(std::optional<int> charset)
{
    if (!charset)
        return nullptr;
    switch (*charset) {
    case 128:
        return "ja";
    case 129:
    case 130:
        return "ko";
    case 134:
        return "zh-cn";
    case 136:
        return "zh-tw";
    case 161:
        return "el";
    case 162:
        return "tr";
    case 163:
        return "vi";
    case 177:
        return "he";
    case 178:
        return "ar";
    case 186:
        return "lt";
    case 204:
        return "ru";
    case 222:
        return "th";
    case 238:
        return "pl";
    default:
        return nullptr;
    }
}

// The name without the suffix that named a face's character-set variant.
QString withoutCharsetSuffix(const QString& name)
{
    static const std::array<QLatin1String, 8> suffixes{
        QLatin1String(" Cyr"),      QLatin1String(" CE"),          QLatin1String(" Greek"),
        QLatin1String(" Tur"),      QLatin1String(" Baltic"),      QLatin1String(" (Hebrew)"),
        QLatin1String(" (Arabic)"), QLatin1String(" (Vietnamese)")};
    for (const QLatin1String suffix : suffixes) {
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
            return name.left(name.size() - suffix.size());
    }
    return name;
}

void addString(FcPattern* pattern, const char* object, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(bytes.constData()));
}

bool isInstalled(const QString& family)
{
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects) {
        addString(pattern, FC_FAMILY, family);
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
            found = fonts->nfont > 0;
            FcFontSetDestroy(fonts);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return found;
}

struct Remembered
{
    std::mutex lock;
    QHash<QString, QString> substitutes;              // by lower-case name
    QHash<QString, FontFaceDescription> descriptions; // by lower-case name
    // What fontconfig says of faces no file described, by lower-case name:
    // every DOCX save of a document without a font table asks it again.
    QHash<QString, FontFaceDescription> asked;
};

Remembered& remembered()
{
    static Remembered instance;
    return instance;
}

} // namespace

QString matchedFamily(FcPattern* pattern)
{
    QString family;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternDestroy(match);
    }
    return family;
}

QString substituteFamilyFor(const FontFaceDescription& face)
{
    const QString name = QString::fromStdString(face.name);
    if (name.isEmpty() || isSymbolFace(face) || !QFont::substitutes(name).isEmpty() || isInstalled(name))
        return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return {};
    addString(pattern, FC_FAMILY, name);
    if (const QString plain = withoutCharsetSuffix(name); plain != name)
        addString(pattern, FC_FAMILY, plain);
    const Kind kind = kindOf(face);
    if (const char* generic = genericFamily(kind))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    if (const char* language = languageOf(face.charset))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    if (kind == Kind::modern || face.pitch == FontFaceDescription::Pitch::fixed)
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    QString family = matchedFamily(pattern);
    FcPatternDestroy(pattern);
    return family.compare(name, Qt::CaseInsensitive) == 0 ? QString() : family;
}

void rememberDescribedFaces(const std::vector<FontFaceDescription>& faces)
{
    Remembered& store = remembered();
    for (const FontFaceDescription& face : faces) {
        const QString key = QString::fromStdString(face.name).toLower();
        {
            const std::lock_guard guard(store.lock);
            if (face.kind != Kind::unstated || face.pitch != FontFaceDescription::Pitch::unstated ||
                !face.panose.empty() || face.charset)
                store.descriptions.insert(key, face);
            if (store.substitutes.contains(key))
                continue;
        }
        // Matched outside the lock: fontconfig is safe to call from several
        // threads, and a second reader of the same face finds the same.
        const QString substitute = substituteFamilyFor(face);
        const std::lock_guard guard(store.lock);
        store.substitutes.insert(key, substitute);
    }
}

namespace {

// What fontconfig says of a face: its kind, from the generic family a
// substitution files it under, and its pitch.
FontFaceDescription askedFace(const QString& family)
{
    FontFaceDescription face;
    face.name = family.toStdString();
    if (family.isEmpty() || !isInstalled(family))
        return face;
    // The configuration files file each face they know under a generic
    // family, the first one a substitution adds after the face's own name.
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return face;
    addString(pattern, FC_FAMILY, family);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcChar8* name = nullptr;
    for (int k = 0;
         face.kind == Kind::unstated && FcPatternGetString(pattern, FC_FAMILY, k, &name) == FcResultMatch;
         ++k) {
        const std::string_view generic(reinterpret_cast<const char*>(name));
        if (generic == "serif")
            face.kind = Kind::roman;
        else if (generic == "sans-serif")
            face.kind = Kind::swiss;
        else if (generic == "monospace")
            face.kind = Kind::modern;
        else if (generic == "cursive")
            face.kind = Kind::script;
        else if (generic == "fantasy")
            face.kind = Kind::decorative;
    }
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
        face.pitch =
            spacing == FC_MONO ? FontFaceDescription::Pitch::fixed : FontFaceDescription::Pitch::variable;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (face.pitch == FontFaceDescription::Pitch::fixed)
        face.kind = Kind::modern;
    return face;
}

} // namespace

FontFaceDescription describedFace(const QString& family)
{
    const QString key = family.toLower();
    std::optional<FontFaceDescription> known;
    {
        Remembered& store = remembered();
        const std::lock_guard guard(store.lock);
        if (const auto described = store.descriptions.constFind(key);
            described != store.descriptions.constEnd())
            known = *described;
        else if (const auto asked = store.asked.constFind(key); asked != store.asked.constEnd())
            known = *asked;
    }
    if (known) {
        known->name = family.toStdString();
        return *known;
    }
    // Asked outside the lock, as the substitutes are.
    FontFaceDescription face = askedFace(family);
    Remembered& store = remembered();
    const std::lock_guard guard(store.lock);
    store.asked.insert(key, face);
    return face;
}

QStringList drawnFamilies(const QString& family)
{
    Remembered& store = remembered();
    const std::lock_guard guard(store.lock);
    if (store.substitutes.isEmpty())
        return {family};
    const QString substitute = store.substitutes.value(family.toLower());
    if (substitute.isEmpty())
        return {family};
    return {family, substitute};
}

} // namespace tarno
