// tessaro-bench-sheets: how long LibreOffice takes to open the workbook we
// export, against a plain workbook of the same cells (the same texts and
// numbers in the same places, without formats, formulas, notes or
// protection), on generated tenders.
//
//   tessaro-bench-sheets [--sizes N,N,...] [--runs R] [--notes] [--work DIR]
//
// Each workbook is opened R times inside one LibreOffice by a macro that
// times loadComponentFromURL alone (the start of LibreOffice is not in the
// figures), alternately ours and the plain one, once with Calc's default of
// not recalculating an XLSX on load and once with recalculation forced.
// --notes also times the long text as notes (--long-text=notes), once per
// size. Needs soffice; the profiles live in the work folder. Prints one
// table; BENCHMARKS.md keeps the figures.

#include "ctendergenerator.h"
#include "exchange/csheetreader.h"
#include "exchange/cspreadsheetexport.h"
#include "packing/ctenderloader.h"
#include "sia451/cconsoleinteraction.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a run that wrote no times ends up as
// an empty map in TimeOpenings.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& strBytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << strBytes;
}

// Single quotes keep the shell from reading anything in the text; a quote inside closes the
// string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& str) {
    std::string strQuoted = "'";
    for (char ch : str)
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return strQuoted + "'";
}

// The cells of our workbook's bill, as values only, in a workbook of their own.
bool WritePlain(const std::string& strOurs, const std::string& strPlain) {
    // The cells are read back from the exported file itself, so the plain workbook holds what that
    // file really contains.
    CSheetTable table;
    std::string strDetail;
    if (ReadXlsxTable(strOurs, table, strDetail) != ESheetError::None)
        return false;
    lxw_workbook* pBook = workbook_new(strPlain.c_str());
    lxw_worksheet* pSheet = workbook_add_worksheet(pBook, nullptr);
    for (const CSheetRow& row : table.listRows)
        for (size_t i = 0; i < row.listCells.size(); ++i) {
            const CSheetCell& cell = row.listCells[i];
            if (cell.strText.empty())
                continue;
            // The table counts rows from 1 and libxlsxwriter from 0; the column is simply the
            // index in listCells, which is why an empty cell is skipped but still counted.
            const auto nRow = static_cast<lxw_row_t>(row.nRow - 1);
            const auto nCol = static_cast<lxw_col_t>(i);
            if (cell.bNumber)
                worksheet_write_number(pSheet, nRow, nCol,
                                       std::strtod(cell.strText.c_str(), nullptr), nullptr);
            else
                worksheet_write_string(pSheet, nRow, nCol, cell.strText.c_str(), nullptr);
        }
    // Closing is what writes the file, and it frees the workbook as well, so pBook must not be
    // used after this.
    return workbook_close(pBook) == LXW_NO_ERROR;
}

// A profile of its own, made by a first run; bRecalc forces Calc to
// recalculate an XLSX when it opens it.
bool MakeProfile(const fs::path& dir, bool bRecalc) {
    // Converting a one-cell CSV is a small job that makes LibreOffice set up its user profile. The
    // first start thus happens here and not during a timed run.
    fs::create_directories(dir);
    WriteAll(dir / "seed.csv", "1\n");
    const std::string strCommand =
        "HOME=" + Quoted(dir.string()) + " soffice -env:UserInstallation=file://" + dir.string() +
        "/profile --headless --convert-to xlsx --outdir " + Quoted(dir.string()) + " " +
        Quoted((dir / "seed.csv").string()) + " >/dev/null 2>&1";
    if (std::system(strCommand.c_str()) != 0)
        return false;
    const fs::path xcu = dir / "profile/user/registrymodifications.xcu";
    std::string strXcu = ReadAll(xcu);
    // Looks for the end of the opening items tag. If the tag is missing, the inner search gives
    // npos, the outer one starts there and gives npos too, so one test covers both cases.
    const size_t nItems = strXcu.find('>', strXcu.find("<oor:items"));
    if (nItems == std::string::npos)
        return false;
    // The setting goes in right behind the opening tag, as the first item. The default profile is
    // written back unchanged.
    if (bRecalc)
        strXcu.insert(nItems + 1,
                      "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\">"
                      "<prop oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop>"
                      "</item>");
    WriteAll(xcu, strXcu);
    // TimeOpenings overwrites this module instead of adding one, so a profile without it could not
    // run the macro.
    return fs::exists(dir / "profile/user/basic/Standard/Module1.xba");
}

// Opens each file nRuns times in turn inside one LibreOffice; the
// milliseconds of every opening, by file.
std::map<std::string, std::vector<long>>
TimeOpenings(const fs::path& dir, const std::vector<std::string>& listFiles, int nRuns) {
    const fs::path out = dir / "times.txt";
    std::string strFiles;
    // The module is XML, so the quotes of Basic strings are written as entities; two files give a
    // list of two quoted paths separated by a comma.
    for (const std::string& strFile : listFiles)
        strFiles += (strFiles.empty() ? "" : ", ") + std::string("&quot;") + strFile + "&quot;";
    // In the macro the runs are the outer loop and the files the inner one, so the files take
    // turns and a slow spell of the machine falls on both. The clock is read just before and just
    // after the load; closing the document and printing come after the second reading.
    const std::string strBasic =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
        "\"module.dtd\">\n"
        "<script:module xmlns:script=\"http://openoffice.org/2000/script\" "
        "script:name=\"Module1\" script:language=\"StarBasic\">\n"
        "Sub Run\n"
        "    Dim aProps(0) As New com.sun.star.beans.PropertyValue\n"
        "    aProps(0).Name = &quot;Hidden&quot;\n"
        "    aProps(0).Value = True\n"
        "    aFiles = Array(" +
        strFiles +
        ")\n"
        "    Open &quot;" +
        out.string() +
        "&quot; For Output As #1\n"
        "    For nRun = 1 To " +
        std::to_string(nRuns) +
        "\n"
        "        For Each sFile In aFiles\n"
        "            t0 = GetSystemTicks()\n"
        "            oDoc = StarDesktop.loadComponentFromURL(ConvertToURL(sFile), "
        "&quot;_blank&quot;, 0, aProps())\n"
        "            t1 = GetSystemTicks()\n"
        "            oDoc.close(True)\n"
        "            Print #1, sFile &amp; &quot; &quot; &amp; (t1 - t0)\n"
        "        Next\n"
        "    Next\n"
        "    Close #1\n"
        "End Sub\n"
        "</script:module>\n";
    WriteAll(dir / "profile/user/basic/Standard/Module1.xba", strBasic);
    // A profile serves every size, so the times of the previous call are removed first; otherwise
    // a run that fails would hand on old figures.
    fs::remove(out);
    // The timeout ends a run after 7200 seconds, which is two hours for all openings of this call
    // together.
    const std::string strCommand = "HOME=" + Quoted(dir.string()) +
                                   " timeout 7200 soffice -env:UserInstallation=file://" +
                                   dir.string() +
                                   "/profile --headless 'macro:///Standard.Module1.Run()'"
                                   " >/dev/null 2>&1";
    std::system(strCommand.c_str());
    std::map<std::string, std::vector<long>> mapTimes;
    std::istringstream in(ReadAll(out));
    // Each line is a path, a blank and the milliseconds. The path is read up to the first blank,
    // so file paths must not contain one.
    for (std::string strFile; in >> strFile;) {
        long nMs = 0;
        in >> nMs;
        mapTimes[strFile].push_back(nMs);
    }
    return mapTimes;
}

// Works on a copy, as it sorts. 5, 9, 7 give 7; 4 and 6 give 5. No values give 0, which main takes
// as the sign not to divide.
double Median(std::vector<long> listValues) {
    if (listValues.empty())
        return 0;
    std::sort(listValues.begin(), listValues.end());
    const size_t n = listValues.size();
    return n % 2 ? static_cast<double>(listValues[n / 2])
                 : (listValues[n / 2 - 1] + listValues[n / 2]) / 2.0;
}

// Two decimals below ten seconds, one from there on: 1234 ms become 1.23 s and 12345 ms become
// 12.3 s.
std::string Seconds(double dMs) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), dMs < 10'000 ? "%.2f s" : "%.1f s", dMs / 1000.0);
    return sz;
}

// Counts a megabyte as a million bytes. The file must exist, as file_size throws otherwise.
std::string Megabytes(const std::string& strPath) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%.1f MB", static_cast<double>(fs::file_size(strPath)) / 1e6);
    return sz;
}

int Usage() {
    std::cerr
        << "usage: tessaro-bench-sheets [--sizes N,N,...] [--runs R] [--notes] [--work DIR]\n";
    return 1;
}

} // namespace

// For each size the steps depend on each other: generate the tender, write its files, load them,
// export ours, derive the plain workbook from ours, then time both in the two profiles. It returns
// 1 for wrong arguments, 2 when the tender does not load and 3 when a profile or file cannot be
// made.
int main(int argc, char** argv) {
    std::vector<long> listSizes{2000, 20000};
    int nRuns = 3;
    bool bNotes = false;
    fs::path work = fs::temp_directory_path() / "tessaro-bench-sheets";
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        // An option that takes a value needs a further argument; as the last word it falls through
        // to the usage text.
        if (strArg == "--sizes" && i + 1 < argc) {
            // Sizes from the command line replace the default ones rather than adding to them.
            listSizes.clear();
            std::istringstream in(argv[++i]);
            for (std::string strSize; std::getline(in, strSize, ',');)
                listSizes.push_back(std::atol(strSize.c_str()));
        } else if (strArg == "--runs" && i + 1 < argc) {
            nRuns = std::max(1, std::atoi(argv[++i]));
        } else if (strArg == "--notes") {
            bNotes = true;
        } else if (strArg == "--work" && i + 1 < argc) {
            work = argv[++i];
        } else {
            return Usage();
        }
    }
    // The work folder is deleted with all it holds, here and again at the end, so --work must not
    // name a folder with anything to keep.
    fs::remove_all(work);
    fs::create_directories(work);
    // Recalculation is a setting of the profile, so each mode needs a profile of its own; both are
    // made once and used for every size.
    const fs::path defaultProfile = work / "lo-default", recalcProfile = work / "lo-recalc";
    if (!MakeProfile(defaultProfile, false) || !MakeProfile(recalcProfile, true)) {
        std::cerr << "tessaro-bench-sheets: soffice did not make its profile\n";
        return 3;
    }
    std::cout << "LibreOffice opens our XLSX and a plain XLSX of the same cells; " << nRuns
              << " runs each, medians of loadComponentFromURL alone\n\n";
    char szLine[512];
    std::snprintf(szLine, sizeof(szLine), "%9s %7s %9s %9s | %-23s | %-23s%s\n", "positions",
                  "lines", "ours", "plain", "no recalc: ours plain", "recalc: ours plain",
                  bNotes ? " | notes: size, no recalc, recalc" : "");
    std::cout << szLine;
    for (long nPositions : listSizes) {
        bench::CTenderOptions options;
        options.nPositions = nPositions;
        options.nFiles = 3;
        options.bHierarchy = true;
        options.bPrices = true;
        // A fixed seed gives the same tender for a size in each run of the program, which keeps
        // figures comparable.
        options.nSeed = 451;
        const bench::CGeneratedTender tender = bench::GenerateTender(options);
        const std::string strBase = (work / ("Set" + std::to_string(nPositions))).string();
        std::string strError;
        if (!bench::WriteTender(tender, strBase, strError)) {
            std::cerr << strError << '\n';
            return 3;
        }
        CSiaStore store;
        // The tender is written as three files, .01S to .03S, and the loader is given the first.
        store.m_strFilePath = strBase + ".01S";
        CConsoleInteraction ui;
        if (!LoadTender(store, ui).bLoaded)
            return 2;
        const std::string strOurs = strBase + "-ours.xlsx", strPlain = strBase + "-plain.xlsx",
                          strNotes = strBase + "-notes.xlsx";
        CExportOptions exportOptions;
        if (!ExportBill(store, strOurs, exportOptions, strError) ||
            !WritePlain(strOurs, strPlain)) {
            std::cerr << strError << '\n';
            return 3;
        }
        // Changed only after our main workbook is written, which therefore keeps the default
        // handling of long text.
        exportOptions.eLongText = ELongText::Notes;
        if (bNotes && !ExportBill(store, strNotes, exportOptions, strError)) {
            std::cerr << strError << '\n';
            return 3;
        }
        std::map<std::string, std::vector<long>> mapDefault =
            TimeOpenings(defaultProfile, {strOurs, strPlain}, nRuns);
        std::map<std::string, std::vector<long>> mapRecalc =
            TimeOpenings(recalcProfile, {strOurs, strPlain}, nRuns);
        // A file without times gets an empty list from the map, a median of 0 and, in the row
        // below, a ratio of 0 instead of a division by zero.
        const double dOurs = Median(mapDefault[strOurs]), dPlain = Median(mapDefault[strPlain]);
        const double dOursRecalc = Median(mapRecalc[strOurs]),
                     dPlainRecalc = Median(mapRecalc[strPlain]);
        std::snprintf(szLine, sizeof(szLine), "%9ld %7ld %9s %9s | %7s %7s %5.2fx | %7s %7s %5.2fx",
                      nPositions, tender.counts.nQuantityLines, Megabytes(strOurs).c_str(),
                      Megabytes(strPlain).c_str(), Seconds(dOurs).c_str(), Seconds(dPlain).c_str(),
                      dPlain > 0 ? dOurs / dPlain : 0.0, Seconds(dOursRecalc).c_str(),
                      Seconds(dPlainRecalc).c_str(),
                      dPlainRecalc > 0 ? dOursRecalc / dPlainRecalc : 0.0);
        std::cout << szLine;
        if (bNotes) {
            // A single run, so the median is that one time.
            const double dNotes = Median(TimeOpenings(defaultProfile, {strNotes}, 1)[strNotes]);
            const double dNotesRecalc =
                Median(TimeOpenings(recalcProfile, {strNotes}, 1)[strNotes]);
            std::cout << " | " << Megabytes(strNotes) << ", " << Seconds(dNotes) << ", "
                      << Seconds(dNotesRecalc);
        }
        // Flushes, so that a finished row shows while the next, perhaps much longer, size is still
        // running.
        std::cout << std::endl;
    }
    fs::remove_all(work);
    return 0;
}
