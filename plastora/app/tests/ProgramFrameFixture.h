// The program's frame as the running program has it: the program's links
// installed (its start-up step), then the real frame created; released
// again after each test.
#pragma once
#include <QApplication>
#include <memory>

#include "FrameFixture.h"
#include "app/ProgramLinks.h"
#include "document/CDDoc.h"
#include "document/DesignFile.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"

// The document of the frame's active design view, or null.
inline CDDoc* ActiveDesignDocument() {
    auto* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
    return view ? view->GetDocument() : nullptr;
}

// The selection of that document (the test has made sure there is one).
inline Selection& ActiveSelection() { return ActiveDesignDocument()->Selection(); }

// Empties the model's content for a design read with the design-file
// reader; the active document's history and selection go first.
inline void ClearContentForReading() {
    if (CDDoc* doc = ActiveDesignDocument()) {
        doc->Undo().Clear();
        doc->Selection().Clear();
        ClearDesignContent(doc->Selection());
    } else {
        ClearDesignContent();
    }
}

class ProgramFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        neighbours_ = &ProgramNeighbours;
        programDialogs_ = true;
        frame_ = MakeFrame();
    }
    void TearDown() override {
        if (frame_) frame_->OnDestroy();
        frame_.reset();
        FrameTest::TearDown();
    }
    std::unique_ptr<CMainFrame> frame_;
};

// The same frame shown and active, as a user meets it; Idle lets the queued
// work of a step run.
class ShownProgramFrameTest : public ProgramFrameTest {
protected:
    void SetUp() override {
        ProgramFrameTest::SetUp();
        frame_->show();
        QApplication::setActiveWindow(frame_.get());
        Idle();
    }
    static void Idle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};
