/*
 * Holds the words and marks that describe each language to the highlighter, one constant table per
 * language. Each accessor builds its table on the first call and hands out the same object from
 * then on, so callers share it by reference. The fields are filled by position: name, keywords,
 * type words, built-in words, comment marks, quote characters, a long quote mark, a number pattern
 * and one prefix mark; std::nullopt stands for a mark the table doesn't give. TypeScript and C++
 * start from the keywords and type words of JavaScript and C, so a word added there reaches them
 * too.
 */
#include "Document/Code/LanguageSyntax.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace tarno {

namespace {

// A word written twice counts once, and the order of the list has no effect. Lookups in the result
// are exact: "Int" and "int" are two different members, and a word listed with a sign, such as
// "@objc", is not found without it. An empty list gives an empty set, which is how a language says
// it has no words of that kind.
QSet<QString> wordSet(std::initializer_list<QString> words)
{
    return QSet<QString>(words.begin(), words.end());
}

// Languages that extend another (TypeScript, C++) start from its sets, so a
// word both lists name is still one member.
QSet<QString> unite(const QSet<QString>& base, std::initializer_list<QString> more)
{
    // The copy shares its data with `base` until the first insert detaches it, so the set of the
    // base language stays as it was.
    QSet<QString> result = base;
    for (const QString& word : more)
        result.insert(word);
    return result;
}

} // namespace

// C++ runs the initialisation of a local static once, even when several threads make the first
// call together. The reference stays valid until statics are destroyed at exit, so a caller may
// hold on to it instead of copying the sets. The accessors below work the same way.
const LanguageSyntax& LanguageSyntax::swift()
{
    // A value added or left out here shifts the ones after it, and two neighbours of the same
    // type, such as the word sets, can change places without a compile error. Attributes carry
    // their "@" as part of the word. "true", "false" and "nil" are in the first set and in the
    // third; the table itself ranks neither. The long quote mark begins with the plain quote
    // character, so a scan has to try the long one first, or three quotes read as an empty string
    // and an opening quote.
    static const LanguageSyntax language{u"Swift"_s,
                                         wordSet({u"associatedtype"_s,
                                                  u"class"_s,
                                                  u"deinit"_s,
                                                  u"enum"_s,
                                                  u"extension"_s,
                                                  u"fileprivate"_s,
                                                  u"func"_s,
                                                  u"import"_s,
                                                  u"init"_s,
                                                  u"inout"_s,
                                                  u"internal"_s,
                                                  u"let"_s,
                                                  u"open"_s,
                                                  u"operator"_s,
                                                  u"private"_s,
                                                  u"precedencegroup"_s,
                                                  u"protocol"_s,
                                                  u"public"_s,
                                                  u"rethrows"_s,
                                                  u"static"_s,
                                                  u"struct"_s,
                                                  u"subscript"_s,
                                                  u"typealias"_s,
                                                  u"var"_s,
                                                  u"break"_s,
                                                  u"case"_s,
                                                  u"catch"_s,
                                                  u"continue"_s,
                                                  u"default"_s,
                                                  u"defer"_s,
                                                  u"do"_s,
                                                  u"else"_s,
                                                  u"fallthrough"_s,
                                                  u"for"_s,
                                                  u"guard"_s,
                                                  u"if"_s,
                                                  u"in"_s,
                                                  u"repeat"_s,
                                                  u"return"_s,
                                                  u"throw"_s,
                                                  u"switch"_s,
                                                  u"where"_s,
                                                  u"while"_s,
                                                  u"as"_s,
                                                  u"false"_s,
                                                  u"is"_s,
                                                  u"nil"_s,
                                                  u"self"_s,
                                                  u"Self"_s,
                                                  u"super"_s,
                                                  u"throws"_s,
                                                  u"true"_s,
                                                  u"try"_s,
                                                  u"await"_s,
                                                  u"async"_s,
                                                  u"actor"_s,
                                                  u"some"_s,
                                                  u"any"_s,
                                                  u"convenience"_s,
                                                  u"dynamic"_s,
                                                  u"didSet"_s,
                                                  u"final"_s,
                                                  u"get"_s,
                                                  u"indirect"_s,
                                                  u"lazy"_s,
                                                  u"mutating"_s,
                                                  u"nonmutating"_s,
                                                  u"override"_s,
                                                  u"required"_s,
                                                  u"set"_s,
                                                  u"unowned"_s,
                                                  u"weak"_s,
                                                  u"willSet"_s,
                                                  u"@objc"_s,
                                                  u"@available"_s,
                                                  u"@discardableResult"_s,
                                                  u"@escaping"_s,
                                                  u"@autoclosure"_s,
                                                  u"@MainActor"_s,
                                                  u"@Sendable"_s,
                                                  u"@Published"_s,
                                                  u"@State"_s,
                                                  u"@Binding"_s,
                                                  u"@ObservedObject"_s,
                                                  u"@StateObject"_s,
                                                  u"@Environment"_s,
                                                  u"@AppStorage"_s,
                                                  u"@main"_s}),
                                         wordSet({u"String"_s,
                                                  u"Int"_s,
                                                  u"Double"_s,
                                                  u"Float"_s,
                                                  u"Bool"_s,
                                                  u"Character"_s,
                                                  u"Array"_s,
                                                  u"Dictionary"_s,
                                                  u"Set"_s,
                                                  u"Optional"_s,
                                                  u"Result"_s,
                                                  u"Void"_s,
                                                  u"Any"_s,
                                                  u"AnyObject"_s,
                                                  u"Error"_s,
                                                  u"CGFloat"_s,
                                                  u"CGRect"_s,
                                                  u"CGPoint"_s,
                                                  u"CGSize"_s,
                                                  u"NSColor"_s,
                                                  u"NSFont"_s,
                                                  u"View"_s,
                                                  u"Text"_s,
                                                  u"HStack"_s,
                                                  u"VStack"_s,
                                                  u"ZStack"_s,
                                                  u"Button"_s,
                                                  u"Image"_s,
                                                  u"NSAttributedString"_s,
                                                  u"NSMutableAttributedString"_s,
                                                  u"Data"_s,
                                                  u"URL"_s,
                                                  u"UTType"_s,
                                                  u"NSRange"_s,
                                                  u"IndexPath"_s}),
                                         wordSet({u"true"_s, u"false"_s, u"nil"_s}),
                                         QStringLiteral("//"),
                                         QStringLiteral("/*"),
                                         QStringLiteral("*/"),
                                         {QChar(u'"')},
                                         QStringLiteral("\"\"\""),
                                         u"[0-9][0-9_.]*"_s,
                                         QStringLiteral("#")};
    return language;
}

// Python has one comment form, from "#" to the end of the line, so both block marks are left out.
// Text between triple quotes is a string in the language, and its mark stands in the slot for long
// quotes, not among the comments.
const LanguageSyntax& LanguageSyntax::python()
{
    // "True", "False" and "None" are written with their capital, since the lookup is exact. The
    // third set goes beyond values: it also has functions such as "len" and "range" and the
    // customary names "self" and "cls". "str" is both a type word and a built-in word. The number
    // pattern wants a digit first and then takes digits, underscores and points, so 1_000.5 is one
    // match.
    static const LanguageSyntax language{
        u"Python"_s,
        wordSet({u"and"_s,    u"as"_s,       u"assert"_s, u"async"_s,  u"await"_s,    u"break"_s,
                 u"class"_s,  u"continue"_s, u"def"_s,    u"del"_s,    u"elif"_s,     u"else"_s,
                 u"except"_s, u"finally"_s,  u"for"_s,    u"from"_s,   u"global"_s,   u"if"_s,
                 u"import"_s, u"in"_s,       u"is"_s,     u"lambda"_s, u"nonlocal"_s, u"not"_s,
                 u"or"_s,     u"pass"_s,     u"raise"_s,  u"return"_s, u"try"_s,      u"while"_s,
                 u"with"_s,   u"yield"_s,    u"match"_s,  u"case"_s}),
        wordSet({u"int"_s, u"float"_s, u"str"_s, u"bytes"_s, u"bool"_s, u"list"_s, u"tuple"_s, u"dict"_s,
                 u"set"_s, u"frozenset"_s, u"object"_s, u"Exception"_s, u"ValueError"_s, u"TypeError"_s,
                 u"KeyError"_s, u"IndexError"_s, u"AttributeError"_s, u"StopIteration"_s}),
        wordSet({u"True"_s,     u"False"_s,        u"None"_s,        u"self"_s,       u"cls"_s,
                 u"print"_s,    u"len"_s,          u"range"_s,       u"enumerate"_s,  u"zip"_s,
                 u"map"_s,      u"filter"_s,       u"isinstance"_s,  u"issubclass"_s, u"super"_s,
                 u"property"_s, u"staticmethod"_s, u"classmethod"_s, u"abs"_s,        u"all"_s,
                 u"any"_s,      u"sorted"_s,       u"reversed"_s,    u"open"_s,       u"input"_s,
                 u"type"_s,     u"id"_s,           u"dir"_s,         u"help"_s,       u"vars"_s,
                 u"repr"_s,     u"str"_s}),
        QStringLiteral("#"),
        std::nullopt,
        std::nullopt,
        {QChar(u'"'), QChar(u'\'')},
        QStringLiteral("\"\"\""),
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// Also the base of typescript(), which extends the first two sets and takes the third unchanged. A
// word put in here therefore counts in both languages; one that belongs to TypeScript alone goes
// into the lists there.
const LanguageSyntax& LanguageSyntax::javascript()
{
    // Three characters open a string: the two quotes and the backtick of template literals. The
    // third set mixes values such as "null" and "NaN" with names that come from where the script
    // runs, such as "window" in a browser or "require" and "module" in Node.js. JavaScript has no
    // preprocessor, and the last slot is left out.
    static const LanguageSyntax language{
        u"JavaScript"_s,
        wordSet({u"break"_s,    u"case"_s,       u"catch"_s,  u"class"_s,    u"const"_s,    u"continue"_s,
                 u"debugger"_s, u"default"_s,    u"delete"_s, u"do"_s,       u"else"_s,     u"export"_s,
                 u"extends"_s,  u"finally"_s,    u"for"_s,    u"function"_s, u"if"_s,       u"import"_s,
                 u"in"_s,       u"instanceof"_s, u"let"_s,    u"new"_s,      u"return"_s,   u"switch"_s,
                 u"throw"_s,    u"try"_s,        u"typeof"_s, u"var"_s,      u"void"_s,     u"while"_s,
                 u"with"_s,     u"yield"_s,      u"async"_s,  u"await"_s,    u"static"_s,   u"of"_s,
                 u"from"_s,     u"get"_s,        u"set"_s,    u"super"_s,    u"protected"_s}),
        wordSet({u"Array"_s,  u"Object"_s,   u"String"_s,  u"Number"_s,  u"Boolean"_s, u"Symbol"_s,
                 u"BigInt"_s, u"Function"_s, u"Promise"_s, u"Proxy"_s,   u"Reflect"_s, u"RegExp"_s,
                 u"Map"_s,    u"Set"_s,      u"WeakMap"_s, u"WeakSet"_s, u"Date"_s,    u"Error"_s,
                 u"Math"_s,   u"JSON"_s,     u"console"_s}),
        wordSet({u"true"_s, u"false"_s, u"null"_s, u"undefined"_s, u"NaN"_s, u"Infinity"_s, u"this"_s,
                 u"globalThis"_s, u"window"_s, u"document"_s, u"module"_s, u"exports"_s, u"require"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\''), QChar(u'`')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// Calls javascript() while its own table is still being built. That works because javascript()
// doesn't call back: a call from there to here would enter this static's initialisation a second
// time before the first has ended, which C++ leaves undefined.
const LanguageSyntax& LanguageSyntax::typescript()
{
    // "extends" is in JavaScript's keywords and in the list here, and stays one member. "void"
    // ends up in two sets, as a keyword taken from JavaScript and as a type word added here. Only
    // the word sets are shared. Comment marks, quote characters and the number pattern are written
    // out again, so a change to those in javascript() has to be repeated here if it is to hold for
    // both.
    static const LanguageSyntax language{
        u"TypeScript"_s,
        unite(javascript().keywords, {u"type"_s, u"interface"_s, u"enum"_s, u"namespace"_s, u"declare"_s,
                                      u"abstract"_s, u"implements"_s, u"readonly"_s, u"as"_s, u"is"_s,
                                      u"keyof"_s, u"infer"_s, u"satisfies"_s, u"override"_s, u"extends"_s}),
        unite(javascript().typeKeywords,
              {u"any"_s, u"unknown"_s, u"never"_s, u"void"_s, u"string"_s, u"number"_s, u"boolean"_s,
               u"bigint"_s, u"symbol"_s, u"Record"_s, u"Partial"_s, u"Required"_s, u"Readonly"_s, u"Pick"_s,
               u"Omit"_s, u"Exclude"_s, u"Extract"_s, u"NonNullable"_s, u"ReturnType"_s}),
        javascript().builtinConstants,
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\''), QChar(u'`')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// The primitive types stand in the second set beside the library classes, "int" next to "Integer".
// That differs from c(), where "int" is one of the keywords, so the same word can belong to
// different sets in two languages.
const LanguageSyntax& LanguageSyntax::java()
{
    // "const" and "goto" are reserved by Java without having a use, and count as keywords like the
    // rest. "record", "permits", "module" and others are special only in certain places of the
    // grammar; the set knows no context, so a variable named "record" is a member just the same.
    // "non-sealed" contains a hyphen and is found only when it is looked up as one word. "super"
    // is in the first set and in the third.
    static const LanguageSyntax language{
        u"Java"_s,
        wordSet(
            {u"abstract"_s,   u"assert"_s,   u"break"_s,      u"case"_s,         u"catch"_s,   u"class"_s,
             u"const"_s,      u"continue"_s, u"default"_s,    u"do"_s,           u"else"_s,    u"enum"_s,
             u"extends"_s,    u"final"_s,    u"finally"_s,    u"for"_s,          u"goto"_s,    u"if"_s,
             u"implements"_s, u"import"_s,   u"instanceof"_s, u"interface"_s,    u"native"_s,  u"new"_s,
             u"package"_s,    u"private"_s,  u"protected"_s,  u"public"_s,       u"return"_s,  u"static"_s,
             u"strictfp"_s,   u"super"_s,    u"switch"_s,     u"synchronized"_s, u"throw"_s,   u"throws"_s,
             u"transient"_s,  u"try"_s,      u"volatile"_s,   u"while"_s,        u"var"_s,     u"record"_s,
             u"sealed"_s,     u"permits"_s,  u"yield"_s,      u"non-sealed"_s,   u"exports"_s, u"module"_s}),
        wordSet({u"boolean"_s, u"byte"_s,    u"char"_s,   u"short"_s,    u"int"_s,       u"long"_s,
                 u"float"_s,   u"double"_s,  u"void"_s,   u"String"_s,   u"Object"_s,    u"Integer"_s,
                 u"Long"_s,    u"Double"_s,  u"Float"_s,  u"Boolean"_s,  u"Character"_s, u"Byte"_s,
                 u"Short"_s,   u"System"_s,  u"Thread"_s, u"Runnable"_s, u"List"_s,      u"ArrayList"_s,
                 u"Map"_s,     u"HashMap"_s, u"Set"_s,    u"Optional"_s, u"Stream"_s,    u"Collector"_s,
                 u"Iterator"_s}),
        wordSet({u"true"_s, u"false"_s, u"null"_s, u"this"_s, u"super"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// The base of cpp(), which extends the keywords and the type words but has a third set of its own.
// Of the two tables, "EOF", "stdin" and "BUFSIZ" are therefore members only in this one.
const LanguageSyntax& LanguageSyntax::c()
{
    // "int", "char", "double" and "void" are keywords in C's grammar and stand in the first set.
    // The second has the names that come from headers, such as "size_t" and "uint8_t", along with
    // "bool", "true" and "false". The third set holds macros and streams of the standard library,
    // not words of the language. The "#" in the last slot leads preprocessor lines such as
    // #include.
    static const LanguageSyntax language{
        u"C"_s,
        wordSet({u"auto"_s,      u"break"_s,    u"case"_s,     u"char"_s,   u"const"_s,   u"continue"_s,
                 u"default"_s,   u"do"_s,       u"double"_s,   u"else"_s,   u"enum"_s,    u"extern"_s,
                 u"float"_s,     u"for"_s,      u"goto"_s,     u"if"_s,     u"inline"_s,  u"int"_s,
                 u"long"_s,      u"register"_s, u"restrict"_s, u"return"_s, u"short"_s,   u"signed"_s,
                 u"sizeof"_s,    u"static"_s,   u"struct"_s,   u"switch"_s, u"typedef"_s, u"union"_s,
                 u"unsigned"_s,  u"void"_s,     u"volatile"_s, u"while"_s,  u"_Bool"_s,   u"_Complex"_s,
                 u"_Imaginary"_s}),
        wordSet({u"size_t"_s, u"ptrdiff_t"_s, u"intptr_t"_s, u"uintptr_t"_s, u"int8_t"_s, u"int16_t"_s,
                 u"int32_t"_s, u"int64_t"_s, u"uint8_t"_s, u"uint16_t"_s, u"uint32_t"_s, u"uint64_t"_s,
                 u"FILE"_s, u"bool"_s, u"true"_s, u"false"_s}),
        wordSet({u"NULL"_s, u"EOF"_s, u"stdin"_s, u"stdout"_s, u"stderr"_s, u"EXIT_SUCCESS"_s,
                 u"EXIT_FAILURE"_s, u"BUFSIZ"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        QStringLiteral("#")};
    return language;
}

// The first call builds the C table too, if nothing has asked for it yet. As between typescript()
// and javascript(), the base must not call back into the table that extends it.
const LanguageSyntax& LanguageSyntax::cpp()
{
    // unite() can only add, so words of C such as "restrict" and "_Bool" are members here as well.
    // "bool", "true" and "false" arrive twice: among C's type words and again in the keywords
    // listed here. With the third set, "true" and "false" are in all three. "and", "or", "not_eq"
    // and their like are the spelled-out forms of operators, which C++ reserves as keywords.
    // Library names such as "vector" are listed without "std::", and "std" has its own entry in
    // the third set.
    static const LanguageSyntax language{
        u"C++"_s,
        unite(c().keywords,
              {u"alignas"_s,      u"alignof"_s,       u"and"_s,         u"and_eq"_s,    u"asm"_s,
               u"bitand"_s,       u"bitor"_s,         u"bool"_s,        u"catch"_s,     u"class"_s,
               u"compl"_s,        u"concept"_s,       u"const_cast"_s,  u"consteval"_s, u"constexpr"_s,
               u"constinit"_s,    u"co_await"_s,      u"co_return"_s,   u"co_yield"_s,  u"decltype"_s,
               u"delete"_s,       u"dynamic_cast"_s,  u"explicit"_s,    u"export"_s,    u"false"_s,
               u"friend"_s,       u"mutable"_s,       u"namespace"_s,   u"new"_s,       u"noexcept"_s,
               u"not"_s,          u"not_eq"_s,        u"nullptr"_s,     u"operator"_s,  u"or"_s,
               u"or_eq"_s,        u"private"_s,       u"protected"_s,   u"public"_s,    u"reinterpret_cast"_s,
               u"requires"_s,     u"static_assert"_s, u"static_cast"_s, u"template"_s,  u"this"_s,
               u"thread_local"_s, u"throw"_s,         u"true"_s,        u"try"_s,       u"typeid"_s,
               u"typename"_s,     u"using"_s,         u"virtual"_s,     u"wchar_t"_s,   u"xor"_s,
               u"xor_eq"_s,       u"override"_s,      u"final"_s,       u"char8_t"_s,   u"char16_t"_s,
               u"char32_t"_s}),
        unite(c().typeKeywords,
              {u"string"_s,        u"vector"_s,     u"map"_s,         u"set"_s,      u"unordered_map"_s,
               u"unordered_set"_s, u"list"_s,       u"deque"_s,       u"array"_s,    u"pair"_s,
               u"tuple"_s,         u"shared_ptr"_s, u"unique_ptr"_s,  u"weak_ptr"_s, u"optional"_s,
               u"variant"_s,       u"span"_s,       u"string_view"_s, u"iostream"_s, u"function"_s,
               u"any"_s,           u"queue"_s}),
        wordSet({u"nullptr"_s, u"true"_s, u"false"_s, u"NULL"_s, u"std"_s, u"this"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        QStringLiteral("#")};
    return language;
}

// The short type names such as "int" and "string" are keywords of the language and stand in the
// first set, while the second has the .NET names "Int32" and "String". The exact lookup keeps the
// pairs apart: "string" is found as a keyword and "String" as a type word.
const LanguageSyntax& LanguageSyntax::csharp()
{
    // "record", "init", "with", "required" and "var" are special only in some places in C#, yet
    // they stand beside the reserved words without distinction. "this", "base", "true", "false"
    // and "null" are in the first and the third set. "value", the implied argument of a property
    // setter, is in the third alone. The "#" leads directives such as #region and #if.
    static const LanguageSyntax language{
        u"C#"_s,
        wordSet(
            {u"abstract"_s,  u"as"_s,       u"base"_s,     u"bool"_s,       u"break"_s,     u"byte"_s,
             u"case"_s,      u"catch"_s,    u"char"_s,     u"checked"_s,    u"class"_s,     u"const"_s,
             u"continue"_s,  u"decimal"_s,  u"default"_s,  u"delegate"_s,   u"do"_s,        u"double"_s,
             u"else"_s,      u"enum"_s,     u"event"_s,    u"explicit"_s,   u"extern"_s,    u"false"_s,
             u"finally"_s,   u"fixed"_s,    u"float"_s,    u"for"_s,        u"foreach"_s,   u"goto"_s,
             u"if"_s,        u"implicit"_s, u"in"_s,       u"int"_s,        u"interface"_s, u"internal"_s,
             u"is"_s,        u"lock"_s,     u"long"_s,     u"namespace"_s,  u"new"_s,       u"null"_s,
             u"object"_s,    u"operator"_s, u"out"_s,      u"override"_s,   u"params"_s,    u"private"_s,
             u"protected"_s, u"public"_s,   u"readonly"_s, u"ref"_s,        u"return"_s,    u"sbyte"_s,
             u"sealed"_s,    u"short"_s,    u"sizeof"_s,   u"stackalloc"_s, u"static"_s,    u"string"_s,
             u"struct"_s,    u"switch"_s,   u"this"_s,     u"throw"_s,      u"true"_s,      u"try"_s,
             u"typeof"_s,    u"uint"_s,     u"ulong"_s,    u"unchecked"_s,  u"unsafe"_s,    u"ushort"_s,
             u"using"_s,     u"virtual"_s,  u"void"_s,     u"volatile"_s,   u"while"_s,     u"var"_s,
             u"async"_s,     u"await"_s,    u"record"_s,   u"init"_s,       u"with"_s,      u"required"_s}),
        wordSet({u"Int32"_s, u"Int64"_s, u"String"_s, u"Boolean"_s, u"Double"_s, u"Object"_s, u"Task"_s,
                 u"List"_s, u"Dictionary"_s, u"IEnumerable"_s, u"Func"_s, u"Action"_s, u"Span"_s, u"Memory"_s,
                 u"DateTime"_s, u"Guid"_s, u"Exception"_s, u"Console"_s, u"StringBuilder"_s}),
        wordSet({u"true"_s, u"false"_s, u"null"_s, u"this"_s, u"base"_s, u"value"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        QStringLiteral("#")};
    return language;
}

// The first set is the complete list of 25 keywords in Go's grammar. Names such as "int", "any" or
// "len" are predeclared in Go, not reserved, and so belong in one of the other two sets.
const LanguageSyntax& LanguageSyntax::go()
{
    // "map" and "chan" stand among the keywords although they form types. "new" and "delete" are
    // functions in Go and are found in the third set, while javascript() and cpp() have them as
    // keywords. That third set also holds the constants "true", "false", "nil" and "iota". The
    // backtick, which encloses raw strings, is given as a third quote character beside the two
    // quotes.
    static const LanguageSyntax language{
        u"Go"_s,
        wordSet({u"break"_s,     u"case"_s,   u"chan"_s,    u"const"_s,       u"continue"_s,
                 u"default"_s,   u"defer"_s,  u"else"_s,    u"fallthrough"_s, u"for"_s,
                 u"func"_s,      u"go"_s,     u"goto"_s,    u"if"_s,          u"import"_s,
                 u"interface"_s, u"map"_s,    u"package"_s, u"range"_s,       u"return"_s,
                 u"select"_s,    u"struct"_s, u"switch"_s,  u"type"_s,        u"var"_s}),
        wordSet({u"bool"_s,    u"byte"_s,    u"complex64"_s, u"complex128"_s, u"error"_s,  u"float32"_s,
                 u"float64"_s, u"int"_s,     u"int8"_s,      u"int16"_s,      u"int32"_s,  u"int64"_s,
                 u"rune"_s,    u"string"_s,  u"uint"_s,      u"uint8"_s,      u"uint16"_s, u"uint32"_s,
                 u"uint64"_s,  u"uintptr"_s, u"any"_s,       u"comparable"_s}),
        wordSet({u"true"_s, u"false"_s, u"nil"_s, u"iota"_s, u"append"_s, u"cap"_s, u"close"_s, u"copy"_s,
                 u"delete"_s, u"len"_s, u"make"_s, u"new"_s, u"panic"_s, u"print"_s, u"println"_s,
                 u"recover"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\''), QChar(u'`')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// The apostrophe is not among the quote characters. In Rust it encloses character literals but
// also begins a lifetime such as 'a, which has no closing mark; as a quote character it would open
// a string there with nothing to end it.
const LanguageSyntax& LanguageSyntax::rust()
{
    // Macros are listed by name alone, so "println" and "vec" are found only if the word looked up
    // ends before the exclamation mark. "Some", "None", "Ok" and "Err" are variants of Option and
    // Result and stand with the values. "self" is in the first and the third set, "Self" in the
    // third alone. "str" and "String" are two separate types in Rust and have an entry each.
    static const LanguageSyntax language{
        u"Rust"_s,
        wordSet({u"as"_s,    u"async"_s,       u"await"_s, u"break"_s,  u"const"_s,  u"continue"_s,
                 u"crate"_s, u"dyn"_s,         u"else"_s,  u"enum"_s,   u"extern"_s, u"false"_s,
                 u"fn"_s,    u"for"_s,         u"if"_s,    u"impl"_s,   u"in"_s,     u"let"_s,
                 u"loop"_s,  u"match"_s,       u"mod"_s,   u"move"_s,   u"mut"_s,    u"pub"_s,
                 u"ref"_s,   u"return"_s,      u"self"_s,  u"static"_s, u"struct"_s, u"super"_s,
                 u"trait"_s, u"true"_s,        u"type"_s,  u"unsafe"_s, u"use"_s,    u"where"_s,
                 u"while"_s, u"macro_rules"_s, u"union"_s, u"box"_s}),
        wordSet({u"i8"_s,           u"i16"_s,     u"i32"_s,      u"i64"_s,    u"i128"_s,    u"isize"_s,
                 u"u8"_s,           u"u16"_s,     u"u32"_s,      u"u64"_s,    u"u128"_s,    u"usize"_s,
                 u"f32"_s,          u"f64"_s,     u"bool"_s,     u"char"_s,   u"str"_s,     u"String"_s,
                 u"Vec"_s,          u"Box"_s,     u"Rc"_s,       u"Arc"_s,    u"RefCell"_s, u"Cell"_s,
                 u"HashMap"_s,      u"HashSet"_s, u"BTreeMap"_s, u"Option"_s, u"Result"_s,  u"Iterator"_s,
                 u"IntoIterator"_s, u"Display"_s, u"Debug"_s,    u"Clone"_s,  u"Copy"_s}),
        wordSet({u"true"_s, u"false"_s, u"self"_s, u"Self"_s, u"None"_s, u"Some"_s, u"Ok"_s, u"Err"_s,
                 u"println"_s, u"eprintln"_s, u"format"_s, u"vec"_s, u"todo"_s, u"unimplemented"_s,
                 u"panic"_s, u"assert"_s, u"assert_eq"_s, u"assert_ne"_s, u"dbg"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// The block comment marks contain the words "begin" and "end", which are keywords here. The marks
// therefore have to be tested before the words, or the "begin" in "=begin" reads as a keyword and
// the comment is never opened.
const LanguageSyntax& LanguageSyntax::ruby()
{
    // "defined?" includes its question mark, so a lookup of "defined" finds nothing. Several
    // entries of the first set, such as "require", "raise" and "attr_reader", are methods in Ruby
    // and not reserved words; "puts" and "gets" are methods too but stand in the third set. For a
    // new method name the choice of set decides which words it is grouped with. "self", "true",
    // "false" and "nil" are in both of these sets.
    static const LanguageSyntax language{
        u"Ruby"_s,
        wordSet({u"alias"_s,
                 u"and"_s,
                 u"begin"_s,
                 u"break"_s,
                 u"case"_s,
                 u"class"_s,
                 u"def"_s,
                 u"defined?"_s,
                 u"do"_s,
                 u"else"_s,
                 u"elsif"_s,
                 u"end"_s,
                 u"ensure"_s,
                 u"false"_s,
                 u"for"_s,
                 u"if"_s,
                 u"in"_s,
                 u"module"_s,
                 u"next"_s,
                 u"nil"_s,
                 u"not"_s,
                 u"or"_s,
                 u"redo"_s,
                 u"rescue"_s,
                 u"retry"_s,
                 u"return"_s,
                 u"self"_s,
                 u"super"_s,
                 u"then"_s,
                 u"true"_s,
                 u"undef"_s,
                 u"unless"_s,
                 u"until"_s,
                 u"when"_s,
                 u"while"_s,
                 u"yield"_s,
                 u"require"_s,
                 u"require_relative"_s,
                 u"include"_s,
                 u"extend"_s,
                 u"attr_reader"_s,
                 u"attr_writer"_s,
                 u"attr_accessor"_s,
                 u"raise"_s,
                 u"private"_s,
                 u"protected"_s,
                 u"public"_s}),
        wordSet({u"String"_s, u"Integer"_s, u"Float"_s, u"Array"_s, u"Hash"_s, u"Symbol"_s, u"Proc"_s,
                 u"Lambda"_s, u"Range"_s, u"Regexp"_s, u"Comparable"_s, u"Enumerable"_s, u"Kernel"_s,
                 u"Object"_s, u"Class"_s, u"Module"_s, u"Struct"_s, u"IO"_s, u"MatchData"_s}),
        wordSet({u"true"_s, u"false"_s, u"nil"_s, u"self"_s, u"ARGV"_s, u"STDIN"_s, u"STDOUT"_s, u"STDERR"_s,
                 u"puts"_s, u"print"_s, u"p"_s, u"gets"_s, u"chomp"_s}),
        QStringLiteral("#"),
        QStringLiteral("=begin"),
        QStringLiteral("=end"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// "array", "callable" and "static" are in the first set and in the second, because PHP uses them
// both ways: array() builds a value, while "array" in a signature names a type. "null" likewise
// counts as a type word and as a value.
const LanguageSyntax& LanguageSyntax::php()
{
    // PHP reads "true", "false" and "null" in any letter case, but the lookup here is exact, so
    // the small and the all-capital spelling have an entry each. "endif", "endforeach" and the
    // other "end" words close the colon form of a block. As in the C family, the comment slots
    // have two slashes for a line and the slash and star pair for a block.
    static const LanguageSyntax language{
        u"PHP"_s,
        wordSet({u"abstract"_s,     u"and"_s,        u"array"_s,        u"as"_s,         u"break"_s,
                 u"callable"_s,     u"case"_s,       u"catch"_s,        u"class"_s,      u"clone"_s,
                 u"const"_s,        u"continue"_s,   u"declare"_s,      u"default"_s,    u"do"_s,
                 u"echo"_s,         u"else"_s,       u"elseif"_s,       u"empty"_s,      u"enddeclare"_s,
                 u"endfor"_s,       u"endforeach"_s, u"endif"_s,        u"endswitch"_s,  u"endwhile"_s,
                 u"exit"_s,         u"extends"_s,    u"final"_s,        u"finally"_s,    u"fn"_s,
                 u"for"_s,          u"foreach"_s,    u"function"_s,     u"global"_s,     u"if"_s,
                 u"implements"_s,   u"include"_s,    u"include_once"_s, u"instanceof"_s, u"interface"_s,
                 u"isset"_s,        u"match"_s,      u"namespace"_s,    u"new"_s,        u"or"_s,
                 u"private"_s,      u"protected"_s,  u"public"_s,       u"readonly"_s,   u"require"_s,
                 u"require_once"_s, u"return"_s,     u"static"_s,       u"switch"_s,     u"throw"_s,
                 u"trait"_s,        u"try"_s,        u"unset"_s,        u"use"_s,        u"var"_s,
                 u"while"_s,        u"yield"_s,      u"enum"_s}),
        wordSet({u"int"_s, u"float"_s, u"string"_s, u"bool"_s, u"array"_s, u"object"_s, u"mixed"_s, u"void"_s,
                 u"null"_s, u"iterable"_s, u"callable"_s, u"self"_s, u"parent"_s, u"static"_s, u"never"_s}),
        wordSet({u"true"_s, u"false"_s, u"null"_s, u"TRUE"_s, u"FALSE"_s, u"NULL"_s, u"PHP_EOL"_s,
                 u"PHP_INT_MAX"_s, u"PHP_INT_MIN"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// The sets have another sense for markup: the first holds element names, the second attribute
// names, and the third is empty. "title" and "style" each name an element and an attribute, so
// they are in both, and the table alone cannot tell which one is meant.
const LanguageSyntax& LanguageSyntax::html()
{
    // HTML has no comment that ends with the line, so the first mark is left out and the block
    // pair does all the work. Since that pair may span lines, the open state has to be carried
    // from one line to the next. The number pattern takes digits alone. "h1" to "h6" contain a
    // digit, so they are found only when the word is read as a whole before the number pattern
    // gets to it.
    static const LanguageSyntax language{
        u"HTML"_s,
        wordSet({u"html"_s,       u"head"_s,   u"body"_s,    u"title"_s,    u"meta"_s,   u"link"_s,
                 u"script"_s,     u"style"_s,  u"div"_s,     u"span"_s,     u"p"_s,      u"a"_s,
                 u"img"_s,        u"ul"_s,     u"ol"_s,      u"li"_s,       u"table"_s,  u"tr"_s,
                 u"td"_s,         u"th"_s,     u"thead"_s,   u"tbody"_s,    u"form"_s,   u"input"_s,
                 u"button"_s,     u"select"_s, u"option"_s,  u"textarea"_s, u"label"_s,  u"h1"_s,
                 u"h2"_s,         u"h3"_s,     u"h4"_s,      u"h5"_s,       u"h6"_s,     u"header"_s,
                 u"footer"_s,     u"nav"_s,    u"section"_s, u"article"_s,  u"aside"_s,  u"main"_s,
                 u"blockquote"_s, u"pre"_s,    u"code"_s,    u"iframe"_s,   u"canvas"_s, u"svg"_s,
                 u"path"_s,       u"br"_s,     u"hr"_s,      u"em"_s,       u"strong"_s}),
        wordSet({u"class"_s,  u"id"_s,     u"href"_s,     u"src"_s,   u"alt"_s,         u"title"_s,
                 u"style"_s,  u"type"_s,   u"name"_s,     u"value"_s, u"placeholder"_s, u"charset"_s,
                 u"lang"_s,   u"rel"_s,    u"content"_s,  u"width"_s, u"height"_s,      u"action"_s,
                 u"method"_s, u"target"_s, u"disabled"_s, u"for"_s}),
        wordSet({}),
        std::nullopt,
        QStringLiteral("<!--"),
        QStringLiteral("-->"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9]+"_s,
        std::nullopt};
    return language;
}

// The first set holds the at-rules and "!important", each with its sign, the second property names
// and the third values. "flex" and "grid" are in both of the last two, since CSS has them as
// properties of their own and as values of "display".
const LanguageSyntax& LanguageSyntax::css()
{
    // A hyphen is part of the name in CSS. "z-index" is found only when it is looked up whole;
    // split at the hyphen it gives "z" and "index", and neither is a member. Two slashes don't
    // begin a comment in the language, so the first mark is left out. The number pattern stops at
    // a unit: in 1.5em it matches 1.5.
    static const LanguageSyntax language{
        u"CSS"_s,
        wordSet({u"@import"_s, u"@media"_s, u"@keyframes"_s, u"@font-face"_s, u"@supports"_s, u"@charset"_s,
                 u"@namespace"_s, u"@page"_s, u"@layer"_s, u"@container"_s, u"!important"_s}),
        wordSet({u"display"_s,     u"position"_s,       u"margin"_s,     u"padding"_s,   u"border"_s,
                 u"color"_s,       u"background"_s,     u"font"_s,       u"width"_s,     u"height"_s,
                 u"top"_s,         u"left"_s,           u"right"_s,      u"bottom"_s,    u"z-index"_s,
                 u"visibility"_s,  u"content"_s,        u"opacity"_s,    u"overflow"_s,  u"float"_s,
                 u"flex"_s,        u"grid"_s,           u"transition"_s, u"transform"_s, u"cursor"_s,
                 u"align-items"_s, u"justify-content"_s}),
        wordSet({u"none"_s, u"auto"_s, u"inherit"_s, u"initial"_s, u"unset"_s, u"revert"_s, u"block"_s,
                 u"inline"_s, u"flex"_s, u"grid"_s, u"absolute"_s, u"relative"_s, u"fixed"_s, u"sticky"_s,
                 u"static"_s, u"transparent"_s, u"currentColor"_s}),
        std::nullopt,
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// JSON's grammar has no comments, no keywords beyond its three literal words and no quote other
// than the double one, so most fields are empty. Keys are strings like any other, and nothing in
// the table sets them apart from values.
const LanguageSyntax& LanguageSyntax::json()
{
    // The values are set two to a line and read from left to right: the three std::nullopt after
    // the literal words are the comment marks, the next one is the long quote. The number pattern
    // also takes e, E, plus and minus after the first digit, so 1.5e-3 is one match. The minus in
    // front of -7 stays outside, because a match has to begin with a digit.
    static const LanguageSyntax language{u"JSON"_s,    wordSet({}),
                                         wordSet({}),  wordSet({u"true"_s, u"false"_s, u"null"_s}),
                                         std::nullopt, std::nullopt,
                                         std::nullopt, {QChar(u'"')},
                                         std::nullopt, u"[0-9][0-9_.eE+-]*"_s,
                                         std::nullopt};
    return language;
}

// Each XML vocabulary chooses its own element and attribute names, so there are no words to list
// and the three sets are empty. The structure comes from the comment marks, the quotes, the digits
// and the prefix mark alone.
const LanguageSyntax& LanguageSyntax::xml()
{
    // The last slot has the opening of the XML declaration and of processing instructions. It is
    // two characters long where other tables have a single "#", so code that reads this field has
    // to compare the whole string and not just one character. The comment marks are the same as in
    // html(), and here too there is no form that ends with the line.
    static const LanguageSyntax language{u"XML"_s,
                                         wordSet({}),
                                         wordSet({}),
                                         wordSet({}),
                                         std::nullopt,
                                         QStringLiteral("<!--"),
                                         QStringLiteral("-->"),
                                         {QChar(u'"'), QChar(u'\'')},
                                         std::nullopt,
                                         u"[0-9]+"_s,
                                         QStringLiteral("<?")};
    return language;
}

// The second set is empty, as the shell has no type names. The first has the words of the grammar,
// such as "if" and "fi", together with built-in commands such as "export" and "trap".
const LanguageSyntax& LanguageSyntax::shell()
{
    // "true" and "false" are commands in a shell, not values, and stand in the third set with
    // "echo", "cd" and common programs. That set is a selection: a program that isn't listed is
    // simply no member, and adding one needs no other change. "#" is the sole comment mark, and
    // both block slots are left out. The number pattern has no point, so 3.11 gives two matches, 3
    // and 11.
    static const LanguageSyntax language{
        u"Shell"_s,
        wordSet({u"if"_s,      u"then"_s,     u"else"_s,     u"elif"_s,  u"fi"_s,     u"case"_s,
                 u"esac"_s,    u"for"_s,      u"while"_s,    u"until"_s, u"do"_s,     u"done"_s,
                 u"in"_s,      u"function"_s, u"select"_s,   u"time"_s,  u"coproc"_s, u"return"_s,
                 u"exit"_s,    u"break"_s,    u"continue"_s, u"local"_s, u"export"_s, u"readonly"_s,
                 u"declare"_s, u"typeset"_s,  u"unset"_s,    u"shift"_s, u"source"_s, u"alias"_s,
                 u"eval"_s,    u"exec"_s,     u"trap"_s}),
        wordSet({}),
        wordSet({u"true"_s, u"false"_s, u"echo"_s, u"printf"_s, u"read"_s,  u"test"_s,  u"cd"_s,
                 u"pwd"_s,  u"ls"_s,    u"cp"_s,   u"mv"_s,     u"rm"_s,    u"mkdir"_s, u"rmdir"_s,
                 u"cat"_s,  u"grep"_s,  u"sed"_s,  u"awk"_s,    u"sort"_s,  u"uniq"_s,  u"wc"_s,
                 u"head"_s, u"tail"_s,  u"find"_s, u"xargs"_s,  u"chmod"_s, u"chown"_s, u"curl"_s,
                 u"wget"_s, u"tar"_s,   u"zip"_s,  u"unzip"_s,  u"git"_s}),
        QStringLiteral("#"),
        std::nullopt,
        std::nullopt,
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9]+"_s,
        std::nullopt};
    return language;
}

// SQL itself ignores the letter case of its keywords, but the lookup is exact. The words therefore
// stand in capitals and, for many of them, again in small letters. A new word needs an entry for
// each spelling that is to be found; "Select" with one capital matches neither "SELECT" nor
// "select".
const LanguageSyntax& LanguageSyntax::sql()
{
    // The apostrophe is the one quote character, since standard SQL uses double quotes for names
    // of tables and columns and not for strings. Two hyphens begin a line comment, and block
    // comments have the marks of C. The type words follow the same rule on letter case as the
    // keywords, and variants such as "INT" and "INTEGER" are entries of their own. "null" in small
    // letters is in the first and the third set.
    static const LanguageSyntax language{
        u"SQL"_s,
        wordSet({u"SELECT"_s,
                 u"FROM"_s,
                 u"WHERE"_s,
                 u"INSERT"_s,
                 u"INTO"_s,
                 u"VALUES"_s,
                 u"UPDATE"_s,
                 u"SET"_s,
                 u"DELETE"_s,
                 u"CREATE"_s,
                 u"TABLE"_s,
                 u"DROP"_s,
                 u"ALTER"_s,
                 u"ADD"_s,
                 u"COLUMN"_s,
                 u"INDEX"_s,
                 u"VIEW"_s,
                 u"JOIN"_s,
                 u"INNER"_s,
                 u"LEFT"_s,
                 u"RIGHT"_s,
                 u"OUTER"_s,
                 u"FULL"_s,
                 u"CROSS"_s,
                 u"ON"_s,
                 u"AS"_s,
                 u"AND"_s,
                 u"OR"_s,
                 u"NOT"_s,
                 u"IN"_s,
                 u"IS"_s,
                 u"LIKE"_s,
                 u"BETWEEN"_s,
                 u"EXISTS"_s,
                 u"ORDER"_s,
                 u"BY"_s,
                 u"GROUP"_s,
                 u"HAVING"_s,
                 u"LIMIT"_s,
                 u"OFFSET"_s,
                 u"UNION"_s,
                 u"ALL"_s,
                 u"DISTINCT"_s,
                 u"CASE"_s,
                 u"WHEN"_s,
                 u"THEN"_s,
                 u"ELSE"_s,
                 u"END"_s,
                 u"PRIMARY"_s,
                 u"KEY"_s,
                 u"FOREIGN"_s,
                 u"REFERENCES"_s,
                 u"UNIQUE"_s,
                 u"DEFAULT"_s,
                 u"CHECK"_s,
                 u"CONSTRAINT"_s,
                 u"BEGIN"_s,
                 u"COMMIT"_s,
                 u"ROLLBACK"_s,
                 u"TRANSACTION"_s,
                 u"WITH"_s,
                 u"ASC"_s,
                 u"DESC"_s,
                 u"IF"_s,
                 u"REPLACE"_s,
                 u"TRUNCATE"_s,
                 u"AUTO_INCREMENT"_s,
                 u"CASCADE"_s,
                 u"TRIGGER"_s,
                 u"PROCEDURE"_s,
                 u"CURSOR"_s,
                 u"FETCH"_s,
                 u"OPEN"_s,
                 u"CLOSE"_s,
                 u"select"_s,
                 u"from"_s,
                 u"where"_s,
                 u"insert"_s,
                 u"into"_s,
                 u"values"_s,
                 u"update"_s,
                 u"set"_s,
                 u"delete"_s,
                 u"create"_s,
                 u"table"_s,
                 u"drop"_s,
                 u"alter"_s,
                 u"add"_s,
                 u"column"_s,
                 u"index"_s,
                 u"view"_s,
                 u"join"_s,
                 u"inner"_s,
                 u"left"_s,
                 u"right"_s,
                 u"outer"_s,
                 u"full"_s,
                 u"cross"_s,
                 u"on"_s,
                 u"as"_s,
                 u"and"_s,
                 u"or"_s,
                 u"not"_s,
                 u"in"_s,
                 u"is"_s,
                 u"like"_s,
                 u"between"_s,
                 u"exists"_s,
                 u"order"_s,
                 u"by"_s,
                 u"group"_s,
                 u"having"_s,
                 u"limit"_s,
                 u"offset"_s,
                 u"union"_s,
                 u"all"_s,
                 u"distinct"_s,
                 u"case"_s,
                 u"when"_s,
                 u"then"_s,
                 u"else"_s,
                 u"end"_s,
                 u"primary"_s,
                 u"null"_s,
                 u"true"_s,
                 u"false"_s}),
        wordSet({u"INT"_s,     u"INTEGER"_s,   u"BIGINT"_s, u"SMALLINT"_s,  u"DECIMAL"_s, u"NUMERIC"_s,
                 u"FLOAT"_s,   u"REAL"_s,      u"DOUBLE"_s, u"CHAR"_s,      u"VARCHAR"_s, u"TEXT"_s,
                 u"BOOLEAN"_s, u"DATE"_s,      u"TIME"_s,   u"TIMESTAMP"_s, u"BLOB"_s,    u"JSON"_s,
                 u"JSONB"_s,   u"BYTEA"_s,     u"SERIAL"_s, u"UUID"_s,      u"CLOB"_s,    u"INTERVAL"_s,
                 u"int"_s,     u"integer"_s,   u"bigint"_s, u"varchar"_s,   u"text"_s,    u"boolean"_s,
                 u"date"_s,    u"timestamp"_s, u"json"_s,   u"uuid"_s,      u"decimal"_s, u"serial"_s}),
        wordSet({u"NULL"_s, u"TRUE"_s, u"FALSE"_s, u"CURRENT_DATE"_s, u"CURRENT_TIME"_s,
                 u"CURRENT_TIMESTAMP"_s, u"null"_s}),
        QStringLiteral("--"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// Seven words stand in three spellings each, small, capitalised and all capitals, which makes 21
// entries. A word added to them needs all three forms to behave like the rest. "yes", "no", "on"
// and "off" are there because YAML 1.1 reads them as booleans.
const LanguageSyntax& LanguageSyntax::yaml()
{
    // Keys are free names, so there are no keywords and no type words. The values go into the
    // third set, the same one that has "true", "false" and "null" in json(), so the two formats
    // group them alike. "#" is the only comment mark. Either quote character opens a string.
    static const LanguageSyntax language{
        u"YAML"_s,
        wordSet({}),
        wordSet({}),
        wordSet({u"true"_s, u"false"_s, u"null"_s, u"yes"_s, u"no"_s, u"on"_s, u"off"_s,
                 u"True"_s, u"False"_s, u"Null"_s, u"Yes"_s, u"No"_s, u"On"_s, u"Off"_s,
                 u"TRUE"_s, u"FALSE"_s, u"NULL"_s, u"YES"_s, u"NO"_s, u"ON"_s, u"OFF"_s}),
        QStringLiteral("#"),
        std::nullopt,
        std::nullopt,
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}

// Fits text markup into fields made for code: the backtick of inline code stands as a quote
// character, the three backticks of a fenced block as the long quote mark, and the "#" of a
// heading in the prefix slot. Inline code is thus described in the same terms as a string.
const LanguageSyntax& LanguageSyntax::markdown()
{
    // The long mark begins with the quote character, so the order of testing described in swift()
    // matters here as well: three backticks must not be taken for an empty pair and an opening
    // one. All word sets are empty, as ordinary prose has no reserved words. The three
    // std::nullopt that run over the line end are the comment marks.
    static const LanguageSyntax language{
        u"Markdown"_s, wordSet({}),   wordSet({}),           wordSet({}), std::nullopt,       std::nullopt,
        std::nullopt,  {QChar(u'`')}, QStringLiteral("```"), u"[0-9]+"_s, QStringLiteral("#")};
    return language;
}

// R allows a point inside a name, so "data.frame" and "month.abb" are single words. They are found
// only if the scan keeps the point in the word; "data" and "frame" on their own are not members of
// any set here.
const LanguageSyntax& LanguageSyntax::r()
{
    // Several entries of the first set, such as "library", "stop" and "tryCatch", are functions in
    // R and not reserved words. "function" is in the first set and in the second. As in json(),
    // the number pattern goes on through e, E and a sign, so 1e-5 is one match and not a 1 and a
    // 5. R has no block comment, which leaves both of those slots out.
    static const LanguageSyntax language{
        u"R"_s,
        wordSet({u"if"_s, u"else"_s, u"repeat"_s, u"while"_s, u"function"_s, u"for"_s, u"in"_s, u"next"_s,
                 u"break"_s, u"return"_s, u"library"_s, u"require"_s, u"source"_s, u"tryCatch"_s, u"stop"_s,
                 u"warning"_s, u"message"_s, u"switch"_s}),
        wordSet({u"numeric"_s, u"integer"_s, u"character"_s, u"logical"_s, u"complex"_s, u"list"_s,
                 u"vector"_s, u"matrix"_s, u"array"_s, u"data.frame"_s, u"factor"_s, u"environment"_s,
                 u"formula"_s, u"double"_s, u"raw"_s, u"function"_s, u"expression"_s}),
        wordSet({u"TRUE"_s, u"FALSE"_s, u"NULL"_s, u"NA"_s, u"NaN"_s, u"Inf"_s, u"T"_s, u"F"_s, u"pi"_s,
                 u"LETTERS"_s, u"letters"_s, u"month.abb"_s, u"month.name"_s}),
        QStringLiteral("#"),
        std::nullopt,
        std::nullopt,
        {QChar(u'"'), QChar(u'\'')},
        std::nullopt,
        u"[0-9][0-9_.eE+-]*"_s,
        std::nullopt};
    return language;
}

// Written out in full and not built on java(), although the languages share many words, so a
// change there has no effect here. Type names begin with a capital, "Int" where Java has "int",
// and the exact lookup keeps to that.
const LanguageSyntax& LanguageSyntax::kotlin()
{
    // "by", "get", "set", "data", "open" and others are keywords only in certain positions in
    // Kotlin and may otherwise serve as names; the set doesn't tell the two uses apart. "true",
    // "false", "null", "this" and "super" are in the first and the third set. The third also has
    // "it", the implied parameter of a lambda, and library functions such as "listOf". The long
    // quote mark encloses raw strings, which may run over several lines, and is to be tried before
    // the plain quote as in swift().
    static const LanguageSyntax language{
        u"Kotlin"_s,
        wordSet(
            {u"as"_s,       u"break"_s,    u"class"_s,     u"continue"_s, u"do"_s,          u"else"_s,
             u"false"_s,    u"for"_s,      u"fun"_s,       u"if"_s,       u"in"_s,          u"interface"_s,
             u"is"_s,       u"null"_s,     u"object"_s,    u"package"_s,  u"return"_s,      u"super"_s,
             u"this"_s,     u"throw"_s,    u"true"_s,      u"try"_s,      u"typealias"_s,   u"val"_s,
             u"var"_s,      u"when"_s,     u"while"_s,     u"by"_s,       u"catch"_s,       u"constructor"_s,
             u"finally"_s,  u"get"_s,      u"import"_s,    u"init"_s,     u"set"_s,         u"where"_s,
             u"actual"_s,   u"abstract"_s, u"companion"_s, u"const"_s,    u"crossinline"_s, u"data"_s,
             u"enum"_s,     u"expect"_s,   u"final"_s,     u"infix"_s,    u"inline"_s,      u"inner"_s,
             u"internal"_s, u"lateinit"_s, u"noinline"_s,  u"open"_s,     u"operator"_s,    u"out"_s,
             u"override"_s, u"private"_s,  u"protected"_s, u"public"_s,   u"reified"_s,     u"sealed"_s,
             u"suspend"_s,  u"tailrec"_s,  u"vararg"_s,    u"yield"_s}),
        wordSet({u"Int"_s,      u"Long"_s,       u"Short"_s,    u"Byte"_s,       u"Double"_s,
                 u"Float"_s,    u"Boolean"_s,    u"Char"_s,     u"String"_s,     u"Any"_s,
                 u"Unit"_s,     u"Nothing"_s,    u"Array"_s,    u"List"_s,       u"MutableList"_s,
                 u"Map"_s,      u"MutableMap"_s, u"Set"_s,      u"MutableSet"_s, u"Pair"_s,
                 u"Triple"_s,   u"Sequence"_s,   u"Iterable"_s, u"Collection"_s, u"Comparable"_s,
                 u"Exception"_s}),
        wordSet({u"true"_s, u"false"_s, u"null"_s, u"this"_s, u"super"_s, u"it"_s, u"println"_s, u"print"_s,
                 u"readLine"_s, u"TODO"_s, u"error"_s, u"require"_s, u"check"_s, u"assert"_s, u"listOf"_s,
                 u"mapOf"_s, u"setOf"_s, u"arrayOf"_s}),
        QStringLiteral("//"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        {QChar(u'"'), QChar(u'\'')},
        QStringLiteral("\"\"\""),
        u"[0-9][0-9_.]*"_s,
        std::nullopt};
    return language;
}
} // namespace tarno
