#include "docview/ctessarodoc.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cuserinteraction.h"

namespace tessaro {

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
