#pragma once
#include <QString>

// Plain ASCII for a text in any script, the way the phone's HTTP clients make a header
// value of a device or application name: every script written in Latin letters (Chinese as
// pinyin, Cyrillic spelled out), accents taken off, and whatever has no ASCII form left
// out. This is ICU's transform "Any-Latin; Latin-ASCII; [:^ASCII:] Remove". Safe to call
// from any thread.
namespace AsciiTransliteration {
QString toAscii(const QString& text);
}
