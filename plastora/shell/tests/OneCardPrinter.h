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

// A printer configuration of its own: spooler queues and virtual printers.
inline void UsePrinters(const std::string& root, const char* config) {
    const std::string ini = root + "/printers.ini";
    QFile f(QString::fromStdString(ini));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(config);
    f.close();
    brelo::printsys::Configure();
    brelo::vprinter::VirtualPrinter::Instance().Configure(ini);
}

inline void UseOneCardPrinter(const std::string& root) {
    UsePrinters(root, "[Spooler]\nCount=1\n[Queue1]\nName=Vantro BRELO-N Card Printer\nType=5\nPort=USB004\n");
}
