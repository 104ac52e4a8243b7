// Shared test helpers: message texts the tests can recognise in boxes, and
// screenshots kept as artifacts.
#pragma once
#include <QString>
#include <QWidget>
#include <string>

#include "database/CBreloDB.h"

// Gives resource text `number` the text "R<number>" and message `key` the
// text "<key>!" in the current language, so a box's text names its source.
inline void TagResText(int number) {
    g_BreloDB.m_res_maps[std::size_t(g_BreloDB.m_language)][number] = QStringLiteral("R%1").arg(number);
}
inline void TagMsgText(const std::string& key) {
    g_BreloDB.m_msg_maps[std::size_t(g_BreloDB.m_language)][key] = QString::fromStdString(key) + u'!';
}

// Grabs a window into $BRELO_SCREENSHOT_DIR/<name>.png when that is set.
void KeepScreenshot(QWidget* w, const char* name);
