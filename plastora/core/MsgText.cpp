// The lookups of message and interface texts, forwarded to the text source
// the program installs; without one every text is empty.
#include "core/MsgText.h"

#include <utility>

namespace {

MsgTextSource& Source() {
    static MsgTextSource source;
    return source;
}

}  // namespace

void InstallMsgTextSource(MsgTextSource source) { Source() = std::move(source); }

int CurrentMsgLanguage() { return Source().language ? Source().language() : 0; }

int LoadMsgStringTables() { return Source().load ? Source().load() : 0; }

QString LookupMsgText(const QString& key) { return Source().msg ? Source().msg(key.toStdString()) : QString(); }

QString LookupMsgText(const char* key) { return Source().msg ? Source().msg(key ? key : "") : QString(); }

QString LookupResText(int number) { return Source().res ? Source().res(number) : QString(); }
