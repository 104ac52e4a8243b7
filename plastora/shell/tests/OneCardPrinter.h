// One family card printer on the spooler and in the virtual printer, set up
// in a test's settings root (the tests that include this link the virtual
// printer).
#pragma once
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "driver/PrintSystem.h"
#include "testing/TempDir.h"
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

// The printer configuration a user's first start writes (scripts/first-start.sh,
// the one run.sh calls), in the test's settings root; its home folder is
// <root>/home, so the printed cards go to <root>/home/Documents/Brelo/Cards.
inline void UseFirstStartPrinters(const std::string& root) {
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRELO_ROOT"), QString::fromStdString(root));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(root + "/home"));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("/bin/bash"),
                 {QString::fromStdString(brelo::testing::SourceDir() + "/scripts/first-start.sh"),
                  QString::fromStdString(brelo::testing::DemoDir())});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    brelo::printsys::Configure();
    brelo::vprinter::VirtualPrinter::Instance().Configure(root + "/printers.ini");
}
