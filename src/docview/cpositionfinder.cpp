#include "docview/cpositionfinder.h"

#include <QStringList>

namespace tessaro {

namespace {

QString Q(std::string_view str) {
    return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
}

// The title stored under a key of a catalogue, or an empty string.
QString TitleOf(const CSiaCatalogues::CStringMap& map, const std::string& strKey) {
    const auto it = map.find(strKey);
    return it == map.end() ? QString() : Q(it->second);
}

// The titles of the hierarchy codes of a quantity line, looked up as the
// grid's tooltips do: OGL and VARG alone under "code_", PSL and VAR under
// the code of the level above, "_", and their own.
QStringList HierarchyTitles(const CSiaCatalogues& catalogues, const CSiaQuantityLine& line) {
    const std::string strOgl = line.m_strOgl.Str();
    const std::string strVarg = line.m_strVarg.Str();
    QStringList listTitles;
    if (!line.m_strChapter.empty())
        listTitles << TitleOf(catalogues.m_mapChapterTitles, line.m_strChapter.Str());
    if (!line.m_strOgl.empty())
        listTitles << TitleOf(catalogues.m_mapOglPslTitles, strOgl + "_");
    if (!line.m_strPsl.empty())
        listTitles << TitleOf(catalogues.m_mapOglPslTitles, strOgl + "_" + line.m_strPsl.Str());
    if (!line.m_strVarg.empty())
        listTitles << TitleOf(catalogues.m_mapVargVarTitles, strVarg + "_");
    if (!line.m_strVar.empty())
        listTitles << TitleOf(catalogues.m_mapVargVarTitles, strVarg + "_" + line.m_strVar.Str());
    if (!line.m_strEkg.empty())
        listTitles << TitleOf(catalogues.m_mapEkgTitles, line.m_strEkg.Str());
    if (!line.m_strEt.empty())
        listTitles << TitleOf(catalogues.m_mapEtTitles, line.m_strEt.Str());
    return listTitles;
}

} // namespace

QString CPositionFinder::Fold(const QString& strText) {
    const QString strDecomposed = strText.normalized(QString::NormalizationForm_D);
    QString strFolded;
    strFolded.reserve(strDecomposed.size());
    bool bBlankPending = false;
    for (QChar ch : strDecomposed) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue; // the accent of a decomposed letter
        if (ch.isSpace()) {
            bBlankPending = !strFolded.isEmpty();
            continue;
        }
        if (bBlankPending) {
            strFolded += ' ';
            bBlankPending = false;
        }
        const char16_t nCode = ch.unicode();
        if (nCode < 128) { // most of a text: no table look-up needed
            strFolded += nCode >= 'A' && nCode <= 'Z' ? QChar(nCode + ('a' - 'A')) : ch;
            continue;
        }
        // Letters that have no decomposition but are typed as two.
        switch (nCode) {
        case 0x00DF: // ß
            strFolded += QStringLiteral("ss");
            continue;
        case 0x00C6: // Æ
        case 0x00E6: // æ
            strFolded += QStringLiteral("ae");
            continue;
        case 0x0152: // Œ
        case 0x0153: // œ
            strFolded += QStringLiteral("oe");
            continue;
        default:
            strFolded += ch.toCaseFolded();
        }
    }
    return strFolded;
}

QString CPositionFinder::SearchText(const CSiaStore& store, const CSiaPosition& position) {
    return SearchFields(store, position).join('\n');
}

QStringList CPositionFinder::SearchFields(const CSiaStore& store, const CSiaPosition& position) {
    QStringList listFields;
    listFields << Q(position.m_strKey) << Q(position.m_strTitle) << Q(position.m_strText);
    if (!position.m_strJoinedText.empty() && position.m_strJoinedText != position.m_strText)
        listFields << Q(position.m_strJoinedText);
    for (const auto& pBlock : position.m_listTextBlocks)
        listFields << Q(pBlock->m_strText);
    // Most lines of a position carry the same codes: each title once.
    for (const auto& pLine : position.m_listQuantities)
        for (const QString& strTitle : HierarchyTitles(store.m_catalogues, *pLine))
            if (!strTitle.isEmpty() && !listFields.contains(strTitle))
                listFields << strTitle;
    listFields.removeAll(QString());
    return listFields;
}

void CPositionFinder::Index(const CSiaStore& store) {
    m_listEntries.clear();
    m_listEntries.reserve(store.m_listPositionKeys.size());
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        if (!pPosition)
            continue;
        // Each field is folded alone, so that the line feeds between them
        // stay and no query matches across two fields.
        QStringList listFolded = SearchFields(store, *pPosition);
        for (QString& strField : listFolded)
            strField = Fold(strField);
        m_listEntries.push_back({pPosition, listFolded.join('\n')});
    }
    m_bIndexed = true;
}

void CPositionFinder::Clear() {
    m_listEntries.clear();
    m_bIndexed = false;
}

std::vector<const CSiaPosition*> CPositionFinder::Find(const QString& strQuery) const {
    std::vector<const CSiaPosition*> listFound;
    const QString strFolded = Fold(strQuery);
    if (strFolded.isEmpty())
        return listFound;
    for (const CEntry& entry : m_listEntries)
        if (entry.strFolded.contains(strFolded))
            listFound.push_back(entry.pPosition);
    return listFound;
}

std::vector<const CSiaPosition*> CPositionFinder::PositionsWithNumber(const CSiaStore& store,
                                                                      const QString& strTyped) {
    std::vector<const CSiaPosition*> listFound;
    const std::string strDigits = PositionNumberDigits(strTyped.toStdString());
    if (strDigits.empty())
        return listFound;
    for (const std::string& strKey : store.m_listPositionKeys) {
        if (PositionNumberDigits(strKey).rfind(strDigits, 0) != 0)
            continue;
        if (const CSiaPosition* pPosition = store.FindPosition(strKey))
            listFound.push_back(pPosition);
    }
    return listFound;
}

} // namespace tessaro
