// The docked object-properties pane: a property grid with one common
// category for every selection and one kind category for a selection of
// rounded rectangles, pictures, texts or barcodes only. It only reads the
// design: an edit goes to its owner (the main frame) as message 0x2ADF, the
// design view applies it, and the next refresh reads the result back.
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Messages.h"
#include "framework/PropertyGrid.h"

class CWObj;
class CGBar;
class Selection;
namespace brelo { class PropertyGridView; }

// What the pane reads of the document and the design view, and where its
// edits go.
class IObjPaneDesign {
public:
    virtual ~IObjPaneDesign() = default;
    // Whether the document uses a card side (side 0 always).
    virtual bool DocUsesSide(int side) const = 0;
    // Whether a panel (layer code) is enabled on a side.
    virtual bool LayerEnabled(int side, int layerCode) const = 0;
    // The view's current side and whether it is in frame mode.
    virtual int CurrentSide() const = 0;
    virtual bool FrameMode() const = 0;
    // The grid's owner, which gets message 0x2ADF.
    virtual brelo::HWND Owner() const = 0;
    // The design's selection the pane shows; null: no design.
    virtual const ::Selection* Selection() const = 0;
};

inline constexpr brelo::UINT kPropertyGridChange = 0x2ADF;

class CObjPropertiesPane : public QWidget {
public:
    explicit CObjPropertiesPane(std::unique_ptr<IObjPaneDesign> design, QWidget* parent = nullptr);
    ~CObjPropertiesPane() override;

    // Rebuilds the categories when the selection type mask changed (or when
    // forced), then reads the selection into the grid.
    void Refresh(int force);
    // The data of the constraint with that text in the shown item; the
    // catalogue's list when no pane shows the item; -1 when none matches.
    static std::intptr_t GetConstraintData(int id, const QString& text);
    // The pane the frame created, or null.
    static CObjPropertiesPane* Instance();
    QString GetItemValue(int id) const;
    int RefreshCount() const { return refreshes_; }
    int LastBuiltMask() const { return builtMask_; }
    int BarcodeFlags() const { return barcodeFlags_; }

    brelo::PropertyGridModel& Model() { return model_; }
    const brelo::PropertyGridModel& Model() const { return model_; }
    brelo::PropertyGridView* Grid() const { return grid_; }

    // The catalogue's constraint list of an item in display order (field
    // items: "" → -1, then the fields); empty for items without a list.
    static std::vector<brelo::PropertyConstraint> Constraints(int itemId);
    // A grid item of the catalogue with a value text.
    static brelo::PropertyGridItem MakeItem(int itemId, const QString& value);
    // The unit the grid shows after an item's value (empty: none).
    static QString UnitOf(int itemId);
    static brelo::PropertyItemKind KindOf(int itemId);

protected:
    void focusInEvent(QFocusEvent*) override;

private:
    struct Value;
    void BuildCommonItems();
    void BuildItemsByKind(int mask);
    void AddCategoryItem(int id);
    void AddHeader(const char* caption);
    void AddItem(int id, const QString& initial = QString());
    // The design's selection, empty without a design.
    const ::Selection& Sel() const;
    void ReadSelection();
    void ReadKindValues(int mask);
    void SetItemValue(int id, bool same, const Value& value);
    void UpdateCommonReadOnly();
    void UpdateImageReadOnly();
    void UpdateBarcodeReadOnly();
    void SendChange(const brelo::PropertyGridItem& item);
    std::intptr_t ShownData(int id) const;

    std::unique_ptr<IObjPaneDesign> design_;
    brelo::PropertyGridModel model_;
    brelo::PropertyGridView* grid_ = nullptr;
    int builtMask_ = 1;
    int barcodeFlags_ = 0;
    int building_ = 0;  // category being built
    int refreshes_ = 0;
};

// One bit for the barcode's symbology; 0 for an unknown one.
int GetBarcodeTypeFlag(const CGBar* barcode);
