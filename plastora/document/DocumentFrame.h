// What the design document asks of the frame it belongs to. The frame is
// built in its own layer: the program hands the document its frame
// (CDDoc::SetFrame).
#pragma once

class IDocumentFrame {
public:
    virtual ~IDocumentFrame() = default;
    // Reloads the captions of a ribbon tab.
    virtual void RefreshTabCaptions(int tab) = 0;
};
