#pragma once
// Shared by the sheet-reader targets: reads a file as the price import does
// and checks what came back.
//
// Checks besides the sanitizers: a table read from a workbook keeps within
// the cell, column and text limits the reader promises; a cell is a number
// exactly when its kind says so, and a CSV has text cells only; planning an
// import from the file against an empty tender either refuses it or finds
// nothing but rows that match no line.

#include "exchange/cpriceimport.h"
#include "exchange/csheetreader.h"
#include "fuzzsupport.h"

#include <string>

namespace tessaro::fuzz {

// The kinds of file a sheet target reads.
enum class ESheetFile { Csv, Xlsx, Ods };

inline void CheckTable(const CSheetTable& table, bool bXlsx) {
    size_t nCells = 0;
    unsigned long long nTextBytes = 0;
    for (const CSheetRow& row : table.listRows) {
        nCells += row.listCells.size();
        if (bXlsx)
            FUZZ_CHECK(row.listCells.size() <= static_cast<size_t>(kMaxSheetColumns));
        for (const CSheetCell& cell : row.listCells) {
            nTextBytes += cell.strText.size();
            FUZZ_CHECK(cell.bNumber == (cell.eKind == ESheetCellKind::Number));
            if (!bXlsx)
                FUZZ_CHECK(cell.eKind == ESheetCellKind::Text);
        }
    }
    if (bXlsx) {
        FUZZ_CHECK(nCells <= kMaxSheetCells);
        FUZZ_CHECK(nTextBytes <= kMaxSheetTextBytes);
    }
}

// Reads the file as a workbook or as CSV, checks the table, then plans an
// import from it as the window and the command-line tool do.
inline void ReadSheetFile(const std::string& strPath, ESheetFile eFile) {
    CSheetTable table;
    std::string strDetail;
    const ESheetError eError = eFile == ESheetFile::Xlsx  ? ReadXlsxTable(strPath, table, strDetail)
                               : eFile == ESheetFile::Ods ? ReadOdsTable(strPath, table, strDetail)
                                                          : ReadCsvTable(strPath, table, strDetail);
    if (eError == ESheetError::None)
        CheckTable(table, eFile != ESheetFile::Csv);

    static const CSiaStore s_empty;
    CSilentInteraction ui;
    const CImportPlan plan = PlanPriceImport(s_empty, strPath, CImportOptions(), ui);
    FUZZ_CHECK(plan.bRead || !plan.strError.empty());
    for (const CImportLine& line : plan.listLines)
        FUZZ_CHECK(line.eAction == EImportAction::Unmatched);
    FUZZ_CHECK(ui.m_nWaitDepth == 0);
}

} // namespace tessaro::fuzz
