// One family card printer on the spooler and in the virtual printer, set up
// in a test's settings root (the tests that include this link the virtual
// printer).
#pragma once
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "driver/PrintSystem.h"
#include "vprinter/VirtualPrinter.h"

inline void UseOneCardPrinter(const std::string& root) {
    const std::string ini = root + "/printers.ini";
    QFile f(QString::fromStdString(ini));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Spooler]\nCount=1\n[Queue1]\nName=Vantro BRELO-N Card Printer\nType=5\nPort=USB004\n");
    f.close();
    brelo::printsys::Configure();
    brelo::vprinter::VirtualPrinter::Instance().Configure(ini);
}
