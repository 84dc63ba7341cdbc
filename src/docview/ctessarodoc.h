#pragma once
// The document: the title shown in the main window's caption and the
// modified flag. The bill of quantities itself lives in the view's store.

#include <QObject>
#include <QString>

#include <functional>

namespace tessaro {

class CUserInteraction;

class CTessaroDoc : public QObject {
    Q_OBJECT

public:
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

signals:
    void TitleChanged();

private:
    QString m_strTitle;
    bool m_bModified = false;
};

} // namespace tessaro
