#pragma once
// The view: the store of the open tender and the position grid that shows
// it, and the commands that read, save and show it. The main window hands
// it the document and the user interaction.

#include "docview/ctessarodoc.h"
#include "grid/csia451_grid.h"
#include "mail/cxdgemailtransport.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <QWidget>

namespace tessaro {

class CSIA451_View : public QWidget {
    Q_OBJECT

public:
    CSIA451_View(CTessaroDoc& doc, CUserInteraction& ui, QWidget* pParent = nullptr);

    // Loads store.m_strFilePath; true when the tender was loaded.
    bool ReadSiaFile();
    // Loads the given file (any file of a set, or a packed file).
    bool ReadFile(const QString& strPath);
    // Writes the prices into the tender files; true when saved.
    bool SaveSiaFile();

    // Commands.
    void OnFileOpen();
    void OnOpenHierarchyFile();
    void OnSendMail();
    void OnViewOption(int nCommand);

    // Enabling and check-mark rules.
    bool CanOpenHierarchyFile() const;
    bool CanSendMail() const;
    bool CanShowTotals() const;
    bool IsOptionChecked(int nCommand) const;

    CSiaStore& Store() { return m_store; }
    CSIA451_Grid& Grid() { return m_grid; }
    CTessaroDoc& Document() { return m_doc; }

    // The user's "EEFile" setting: keep an uncompressed copy of hierarchy files.
    bool m_bKeepUncompressedHierarchy = false;

signals:
    // A tender was loaded from this path (for the recent-file list).
    void Loaded(const QString& strPath);
    void StateChanged();

private:
    CTessaroDoc& m_doc;
    CUserInteraction& m_ui;
    CSiaStore m_store;
    CSIA451_Grid m_grid;
    CXdgEmailTransport m_mailTransport;
};

} // namespace tessaro
