#include "docview/ctessarodoc.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cuserinteraction.h"

#include <QUndoCommand>

#include <algorithm>
#include <utility>

namespace tessaro {

namespace {

// One step of the undo stack: its redo gives the lines their new prices,
// its undo the prices they had, and both show the changed line but for the
// first redo, which is the change the user has just made where the view is.
class CPriceStep : public QUndoCommand {
public:
    CPriceStep(CTessaroDoc& doc, const QString& strName, std::vector<CLinePrice> listPrices)
        : QUndoCommand(strName), m_doc(doc), m_listNew(std::move(listPrices)) {}
    void redo() override {
        m_listOld = m_doc.ApplyPrices(m_listNew, !m_bFirst);
        // The old prices are set back last change first, so that a line
        // listed twice ends as it was.
        std::reverse(m_listOld.begin(), m_listOld.end());
        m_bFirst = false;
    }
    void undo() override { m_doc.ApplyPrices(m_listOld, true); }

private:
    CTessaroDoc& m_doc;
    std::vector<CLinePrice> m_listNew;
    std::vector<CLinePrice> m_listOld;
    bool m_bFirst = true;
};

} // namespace

void CTessaroDoc::ResetPrices() {
    m_undoStack.clear();
    m_pricing = PricingOf(m_store);
}

bool CTessaroDoc::ChangePrices(const QString& strName, std::vector<CLinePrice> listPrices) {
    std::erase_if(listPrices, [](const CLinePrice& price) {
        return !price.pLine || PriceOf(*price.pLine) == price.nCents;
    });
    if (listPrices.empty())
        return false;
    // The stack runs the step's redo, which makes the change.
    m_undoStack.push(new CPriceStep(*this, strName, std::move(listPrices)));
    return true;
}

std::vector<CLinePrice> CTessaroDoc::ApplyPrices(const std::vector<CLinePrice>& listPrices,
                                                 bool bShow) {
    std::vector<CLinePrice> listOld = SetLinePrices(m_store, listPrices, &m_pricing);
    std::vector<CLinePrice> listNow = listOld;
    for (CLinePrice& price : listNow)
        price.nCents = PriceOf(*price.pLine);
    emit PricesChanged(listNow, bShow);
    return listOld;
}

void CTessaroDoc::SetTitle(const QString& strTitle) {
    if (strTitle == m_strTitle)
        return;
    m_strTitle = strTitle;
    emit TitleChanged();
}

void CTessaroDoc::SetModifiedFlag(bool bModified) {
    if (bModified == m_bModified)
        return;
    m_bModified = bModified;
    emit TitleChanged();
}

void CTessaroDoc::MarkModified() {
    if (!m_bModified)
        SetTitle(m_strTitle + "*");
    SetModifiedFlag(true);
}

QString CTessaroDoc::CleanTitle() const {
    QString strTitle = m_strTitle;
    while (strTitle.endsWith('*'))
        strTitle.chop(1);
    return strTitle;
}

void CTessaroDoc::MarkSaved() {
    SetTitle(CleanTitle());
    SetModifiedFlag(false);
}

bool CTessaroDoc::SaveModified(CUserInteraction& ui, const std::function<bool()>& fnSave) {
    if (!m_bModified)
        return true;
    const std::string strText =
        FormatResource(CResourceTable::Text(kIdSavePrompt), {CleanTitle().toStdString()});
    switch (ui.AskYesNoCancel(strText)) {
    case CUserInteraction::EAnswer::Cancel:
        return false;
    case CUserInteraction::EAnswer::No:
        return true;
    case CUserInteraction::EAnswer::Yes:
        return fnSave();
    }
    return false;
}

} // namespace tessaro
