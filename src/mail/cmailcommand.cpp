#include "mail/cmailcommand.h"

#include "packing/cfdstream.h"
#include "packing/chierarchyfile.h"
#include "packing/cpackedfile.h"
#include "packing/ctempfolder.h"
#include "platform/cplatformfolder.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"
#include "totals/coffersum.h"
#include "totals/ctotals.h"

#include <optional>
#include <vector>

namespace tessaro {

namespace {

constexpr char kMailFolderName[] = "SIAEMail";
constexpr int kFolderMode = 0700;
constexpr int kAttachmentMode = 0600;
constexpr size_t kCopyChunk = 65536;

} // namespace

CMailCommand::CMailCommand(const CSiaStore& store, CUserInteraction& ui, CMailTransport& transport)
    : m_store(store), m_ui(ui), m_transport(transport) {}

std::string CMailCommand::AttachmentName(const std::string& strFileName) {
    const size_t nPoint = strFileName.rfind('.');
    return nPoint == std::string::npos ? strFileName : strFileName.substr(0, nPoint);
}

bool CMailCommand::Run(bool bModified) {
    // The mail carries the files as they are on disk; unsaved prices would
    // be missing from them without the user noticing.
    if (bModified) {
        m_ui.Message(CResourceTable::Text(kIdNotSaved), true);
        return false;
    }
    const std::string strFolder = MailFolder();
    if (strFolder.empty())
        return false;
    if (!m_transport.IsAvailable()) {
        m_ui.Message(CResourceTable::Text(kIdNoMailProgram), true);
        return false;
    }

    // m_strFileName is empty only after a tender named on the command line
    // without a folder; the path is then the name.
    const std::string strName = AttachmentName(
        m_store.m_strFileName.empty() ? FileNameOf(m_store.m_strFilePath) : m_store.m_strFileName);
    const std::string strCopy = strFolder + "/" + strName + ".01S";
    const std::string strPacked = strFolder + "/" + strName + ".VSIA";
    const std::string strWork = strFolder + "/" + strName + ".PACK";

    // The packed file of an earlier send goes first, so that a failure
    // below leaves none behind; a leftover work file (or a link in its
    // place) would be opened by the packing. The copy is replaced as a
    // whole once it is complete.
    RemoveFile(strPacked);
    RemoveFile(strWork);

    CMailMessage message;
    message.strSubject = m_store.m_strProjectTitle;
    message.strNoteText = NoteText(m_store);
    if (m_store.m_mapSetFiles.size() > 1) {
        // A packed file holds one tender file: a set of several travels as
        // a copy of each of its files, with its hierarchy file.
        if (!AttachSet(strFolder, strName, message))
            return false;
        return Send(message);
    }
    if (!CopyTender(strCopy))
        return false;

    // Packed from the copy, so that both attachments hold the same bytes.
    // The hierarchy copy is only that of the current tender: after a
    // tender without one, m_strHierarchyTemp still names the last tender's.
    const std::string strHierarchy = m_store.m_bHierarchyLoaded ? m_store.m_strHierarchyTemp : "";
    const bool bPacked = WritePackedFile(strHierarchy, strCopy, strPacked, strWork, m_store, m_ui);
    RemoveFile(strWork);
    // The packing has shown why; a mail with one attachment missing would
    // only puzzle the recipient.
    if (!bPacked)
        return false;

    message.listAttachments = {{strCopy, strName + ".01S"}, {strPacked, strName + ".VSIA"}};
    return Send(message);
}

std::string CMailCommand::NoteText(const CSiaStore& store) {
    if (store.m_listConditions.empty())
        return kNoteText;
    return kNoteText + COfferCalculator::StatusText(store, CTotals::Pricing(store).nTotalCents) +
           "\n";
}

bool CMailCommand::AttachSet(const std::string& strFolder, const std::string& strName,
                             CMailMessage& message) {
    for (int nFile = 1;; ++nFile) {
        auto it = m_store.m_mapSetFiles.find(std::to_string(nFile));
        if (it == m_store.m_mapSetFiles.end())
            break;
        const std::string strSource = SiaSetFileName(it->second, nFile);
        const std::string strCopyName = SiaSetFileName(strName, nFile);
        const std::string strCopy = strFolder + "/" + strCopyName;
        if (!CopyFile(FindFileAnyCase(strSource).value_or(strSource), strCopy))
            return false;
        message.listAttachments.push_back({strCopy, strCopyName});
    }
    // The hierarchy file as the planner sent it, compressed, next to the
    // first file of the set.
    if (m_store.m_bHierarchyLoaded) {
        const std::string strSource =
            HierarchyFileOf(SiaSetFileName(m_store.m_mapSetFiles.at("1"), 1));
        const std::string strCopy = strFolder + "/" + strName + ".01E";
        if (!CopyFile(strSource, strCopy))
            return false;
        message.listAttachments.push_back({strCopy, strName + ".01E"});
    }
    return true;
}

bool CMailCommand::Send(const CMailMessage& message) {
    CMailTransport::ESendResult eResult;
    {
        CWaitCursor wait(m_ui);
        eResult = m_transport.Send(message);
    }
    if (eResult == CMailTransport::ESendResult::HandedOverWithoutAttachments) {
        std::string strFiles;
        for (const CMailAttachment& attachment : message.listAttachments)
            strFiles += "\n" + NativePath(attachment.strPath);
        m_ui.Message(FormatResource(CResourceTable::Text(kIdMailAttachByHand), {strFiles}), false);
        return true;
    }
    if (eResult != CMailTransport::ESendResult::HandedOver) {
        m_ui.Message(CResourceTable::Text(kIdNoMailProgram), true);
        return false;
    }
    return true;
}

std::string CMailCommand::MailFolder() {
    const std::optional<std::string> strPrivate = PrivateTempFolder(m_ui);
    if (!strPrivate)
        return "";
    const std::string strFolder = *strPrivate + "/" + kMailFolderName;
    // An existing folder is used as it is, but only a real one of ours.
    if (!CreateFolder(strFolder, kFolderMode) || !IsOwnFolder(strFolder)) {
        m_ui.Message(FormatResource(CResourceTable::Text(kIdFolderNotCreated),
                                    {NativePath(strFolder + "/")}),
                     true);
        return "";
    }
    return strFolder;
}

bool CMailCommand::CopyTender(const std::string& strCopyPath) {
    // The tender is file 1 of its set, whichever file of the set the user
    // opened: the attachment is named ".01S" and read as the first file.
    std::string strSource = m_store.m_strFilePath;
    if (auto it = m_store.m_mapSetFiles.find("1"); it != m_store.m_mapSetFiles.end()) {
        const std::string strFirst = SiaSetFileName(it->second, 1);
        strSource = FindFileAnyCase(strFirst).value_or(strFirst);
    }
    return CopyFile(strSource, strCopyPath);
}

bool CMailCommand::CopyFile(const std::string& strSource, const std::string& strCopyPath) {
    auto cannotOpen = [&](const std::string& strPath) {
        m_ui.Message(FormatResource(CResourceTable::Text(kIdCannotOpen), {NativePath(strPath)}),
                     true);
        return false;
    };

    std::unique_ptr<CFdStream> pSource = OpenFileForReading(strSource, true);
    if (!pSource)
        return cannotOpen(strSource);
    // Written under a fresh name and renamed into place: a link standing at
    // the name is replaced, never followed, and a tender that lies in the
    // mail folder itself is read whole before its name is taken over.
    CScratchFile copy;
    if (!copy.Create(strCopyPath, kAttachmentMode))
        return cannotOpen(strCopyPath);
    std::vector<char> vecBuffer(kCopyChunk);
    for (;;) {
        pSource->read(vecBuffer.data(), static_cast<std::streamsize>(vecBuffer.size()));
        if (pSource->bad())
            return cannotOpen(strSource);
        const std::streamsize nRead = pSource->gcount();
        if (nRead == 0)
            break;
        if (!copy.Stream().write(vecBuffer.data(), nRead))
            return cannotOpen(strCopyPath);
    }
    // Closed first: Windows puts no file in the place of one still open,
    // and the source may be the copy's own name.
    pSource.reset();
    if (!copy.Commit(true))
        return cannotOpen(strCopyPath);
    return true;
}

} // namespace tessaro
