// The view options of the position grid in the settings: section
// "View Settings", six integers and the grid font.

#include "grid/csia451_grid.h"

#include <QSettings>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace tessaro {

namespace {

const char* const kSection = "View Settings";
const char* const kFontValue = "Font";

// Fonts outside these limits make the rows unreadable or larger than the
// window; a stored value like that is replaced by the default's.
constexpr int kMinimumFontHeight = 6;
constexpr int kMaximumFontHeight = 255;
constexpr int kMaximumFontWeight = 1000;

// The integer options in the order in which they are written and read.
struct COptionValue {
    const char* pszName;
    int CSIA451_Grid::*pMember;
    int nDefault;
};
const COptionValue kOptionValues[] = {
    {"60-Zeichen Text", &CSIA451_Grid::m_b60CharText, 0},
    {"TextArt", &CSIA451_Grid::m_nTextArt, 1},
    {"Spalte Einheit Sichtbar", &CSIA451_Grid::m_bShowUnitColumn, 1},
    {"Mengengliederungen Sichtbar", &CSIA451_Grid::m_bShowQuantityLines, 1},
    {"Hierarchie Sichtbar", &CSIA451_Grid::m_bShowHierarchy, 1},
    {"Eingabespalte Hinterlegt", &CSIA451_Grid::m_bGreyInputColumn, 0},
};

// The leading decimal integer of a text: blanks, a sign, digits; no digits
// give 0; beyond the range of int the nearest limit.
int LeadingInteger(const QString& strText) {
    const QByteArray bytes = strText.toLatin1();
    const long long nValue = std::strtoll(bytes.constData(), nullptr, 10);
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

} // namespace

CSIA451_Grid::~CSIA451_Grid() {
    SaveViewSettings();
}

int CSIA451_Grid::MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    const int64_t nProduct = static_cast<int64_t>(nNumber) * nNumerator;
    const int64_t nDivisor = nDenominator;
    const bool bNegative = (nProduct < 0) != (nDivisor < 0);
    const int64_t nAbsProduct = nProduct < 0 ? -nProduct : nProduct;
    const int64_t nAbsDivisor = nDivisor < 0 ? -nDivisor : nDivisor;
    const int64_t nQuotient = (nAbsProduct + nAbsDivisor / 2) / nAbsDivisor;
    const int64_t nResult = bNegative ? -nQuotient : nQuotient;
    if (nResult > INT_MAX || nResult < INT_MIN)
        return -1;
    return static_cast<int>(nResult);
}

QString CSIA451_Grid::FormatFontSetting(const CGridFont& font) {
    return QString::asprintf("%d,%d,%d,%d,%d", font.nHeight, font.nWeight, font.bItalic ? 1 : 0,
                             font.bUnderline ? 1 : 0, font.bStrikeOut ? 1 : 0) +
           "," + font.strFace;
}

CGridFont CSIA451_Grid::ParseFontSetting(const QString& strValue) {
    QString strRest = strValue;
    int arrNumbers[5] = {};
    for (int& nNumber : arrNumbers) {
        const qsizetype nComma = strRest.indexOf(',');
        if (nComma < 0)
            continue; // 0, and the text stays as it is
        nNumber = LeadingInteger(strRest.left(nComma));
        strRest = strRest.mid(nComma + 1);
    }
    CGridFont font;
    font.nHeight = arrNumbers[0];
    font.nWeight = arrNumbers[1];
    font.bItalic = arrNumbers[2] != 0;
    font.bUnderline = arrNumbers[3] != 0;
    font.bStrikeOut = arrNumbers[4] != 0;
    font.strFace = strRest;
    return font;
}

CGridFont CSIA451_Grid::UsableFont(CGridFont font) const {
    if (font.nHeight < kMinimumFontHeight || font.nHeight > kMaximumFontHeight)
        font.nHeight = DefaultFontHeight();
    if (font.nWeight < 0 || font.nWeight > kMaximumFontWeight)
        font.nWeight = 400;
    if (font.strFace.trimmed().isEmpty())
        font.strFace = "Arial";
    return font;
}

void CSIA451_Grid::LoadViewSettings() {
    if (!m_pSettings)
        return;
    QSettings& settings = *m_pSettings;
    settings.beginGroup(kSection);
    for (const COptionValue& option : kOptionValues) {
        bool bOk = false;
        const int nValue = settings.value(option.pszName).toInt(&bOk);
        this->*option.pMember = bOk ? nValue : option.nDefault;
    }
    // A value with commas that was not written by us may come back as a list.
    const QVariant font = settings.value(kFontValue);
    settings.endGroup();
    const QString strFont =
        font.typeId() == QMetaType::QStringList ? font.toStringList().join(',') : font.toString();
    if (strFont.isEmpty())
        return;
    m_nFontIndex = RegisterFontEx(UsableFont(ParseFontSetting(strFont)));
}

void CSIA451_Grid::SaveViewSettings() {
    if (!m_pSettings)
        return;
    QSettings& settings = *m_pSettings;
    settings.beginGroup(kSection);
    for (const COptionValue& option : kOptionValues)
        settings.setValue(option.pszName, this->*option.pMember);
    if (m_nFontIndex != -1)
        settings.setValue(kFontValue, FormatFontSetting(FontDescriptionAt(m_nFontIndex)));
    settings.endGroup();
    settings.sync();
}

} // namespace tessaro
