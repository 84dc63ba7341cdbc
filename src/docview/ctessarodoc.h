#pragma once
// The document: the tender's store, the undo stack of its price changes,
// how far its pricing is, the title shown in the main window's caption and
// the modified flag.
//
// Every price the user changes (typing, Delete, paste, the price import,
// undo and redo) is changed here, as one step of the undo stack through
// SetLinePrices; the count of priced lines and the total follow each change
// without a pass over the store, and PricesChanged tells the views.

#include "sia451/clineprices.h"
#include "sia451/csiastore.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <vector>

namespace tessaro {

class CUserInteraction;

class CTessaroDoc : public QObject {
    Q_OBJECT

public:
    CSiaStore& Store() { return m_store; }
    const CSiaStore& Store() const { return m_store; }

    // After a load, or when the store was changed behind the stack: no
    // steps, and the counts and the total counted afresh.
    void ResetPrices();
    // The counts and the total counted afresh, the steps kept: after a
    // change of which lines count (a hierarchy file read, another variant).
    void RecountPrices() { m_pricing = PricingOf(m_store); }
    // Gives the lines their prices as one step named strName. Lines whose
    // price stays as it is are left out; false, and no step, when none
    // changes.
    bool ChangePrices(const QString& strName, std::vector<CLinePrice> listPrices);
    QUndoStack& UndoStack() { return m_undoStack; }
    // The lines priced and to be priced and the total of the counted lines,
    // as they are now.
    const CPricingState& Pricing() const { return m_pricing; }

    QString Title() const { return m_strTitle; }
    void SetTitle(const QString& strTitle);
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified);

    // The first change of a document that is not modified appends "*" to
    // its title; the flag is set in any case.
    void MarkModified();
    // After a successful save: every trailing "*" removed, flag cleared.
    void MarkSaved();
    // The title without its trailing "*".
    QString CleanTitle() const;

    // Asked before the document is closed or replaced: "may the action go
    // on?" Yes saves through fnSave and goes on only when it saved (a save
    // that failed must not lose the prices), No goes on without saving,
    // Cancel stops the action.
    bool SaveModified(CUserInteraction& ui, const std::function<bool()>& fnSave);

    // Sets the prices of one step (its redo, or its undo with the prices
    // before) and tells the views; returns the prices the lines had.
    std::vector<CLinePrice> ApplyPrices(const std::vector<CLinePrice>& listPrices, bool bShow);

signals:
    void TitleChanged();
    // Prices changed: the lines with the prices they have now. bShow asks
    // the views to move to the first (an undo or a redo, not the change the
    // user has just made where the cursor is).
    void PricesChanged(const std::vector<CLinePrice>& listLines, bool bShow);

private:
    CSiaStore m_store;
    QUndoStack m_undoStack;
    CPricingState m_pricing;
    QString m_strTitle;
    bool m_bModified = false;
};

} // namespace tessaro
