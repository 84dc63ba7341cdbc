/*
 * Runs soffice without a window to convert sheets and execute Basic macros, and runs the command
 * line program to read a tender's lines and totals from its JSON output. Start creates a temporary
 * folder with a soffice profile, which Convert, RunMacro and Facts share through s_pDir until Stop
 * drops it; they need a successful Start first. A macro reports back through files in that folder,
 * one for its end, one for an error and one for its facts. The CSV parser, ReadValues and the
 * tender functions work without the profile.
 */
#include "csheetclient.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace tessaro::test {

namespace {

namespace fs = std::filesystem;

// Null until Start. ProfileUrl, Convert, RunMacro and Facts dereference it unchecked.
std::unique_ptr<CTempDir> s_pDir;

// Within single quotes the shell expands nothing, so only the single quote itself needs care: the
// quoting is closed, an escaped quote added and the quoting opened again. The text it's becomes
// 'it'\''s'.
std::string ShellQuoted(const std::string& str) {
    std::string strQuoted = "'";
    for (char ch : str) {
        if (ch == '\'')
            strQuoted += "'\\''";
        else
            strQuoted += ch;
    }
    return strQuoted + "'";
}

// std::system returns a wait status, not the exit status: a command that exits with 1 typically
// gives 256 on Linux, which becomes 1 here. -1 means that no shell could be started.
int Shell(const std::string& strCommand) {
    const int nStatus = std::system(strCommand.c_str());
    return nStatus == -1 ? -1 : WEXITSTATUS(nStatus);
}

// Works on one character at a time, so the ampersand of an entity just written is not escaped
// again.
std::string XmlEscaped(const std::string& str) {
    std::string strOut;
    for (char ch : str) {
        switch (ch) {
        case '&':
            strOut += "&amp;";
            break;
        case '<':
            strOut += "&lt;";
            break;
        case '>':
            strOut += "&gt;";
            break;
        case '"':
            strOut += "&quot;";
            break;
        default:
            strOut += ch;
        }
    }
    return strOut;
}

// The helpers every macro may call (see RunMacro).
const char* const kBasicHelpers = R"basic(
Global gFacts As String

Function OpenDoc(sPath As String) As Object
    Dim aProps(0) As New com.sun.star.beans.PropertyValue
    aProps(0).Name = "Hidden"
    aProps(0).Value = True
    OpenDoc = StarDesktop.loadComponentFromURL(ConvertToURL(sPath), "_blank", 0, aProps())
End Function

Function OpenDocWith(sPath As String, sFilter As String, sOptions As String) As Object
    Dim aProps(2) As New com.sun.star.beans.PropertyValue
    aProps(0).Name = "Hidden"
    aProps(0).Value = True
    aProps(1).Name = "FilterName"
    aProps(1).Value = sFilter
    aProps(2).Name = "FilterOptions"
    aProps(2).Value = sOptions
    OpenDocWith = StarDesktop.loadComponentFromURL(ConvertToURL(sPath), "_blank", 0, aProps())
End Function

Sub SaveWithPassword(oDoc As Object, sPath As String, sFilter As String, sPassword As String)
    Dim aProps(1) As New com.sun.star.beans.PropertyValue
    aProps(0).Name = "FilterName"
    aProps(0).Value = sFilter
    aProps(1).Name = "Password"
    aProps(1).Value = sPassword
    oDoc.storeToURL(ConvertToURL(sPath), aProps())
End Sub

Sub SaveAs(oDoc As Object, sPath As String, sFilter As String, sOptions As String)
    Dim aProps(1) As New com.sun.star.beans.PropertyValue
    aProps(0).Name = "FilterName"
    aProps(0).Value = sFilter
    aProps(1).Name = "FilterOptions"
    aProps(1).Value = sOptions
    oDoc.storeToURL(ConvertToURL(sPath), aProps())
End Sub

Sub SaveValues(oDoc As Object, sPath As String)
    SaveAs(oDoc, sPath, "Text - txt - csv (StarCalc)", "44,34,76,1,,0,false,true,false,false,false,-1")
End Sub

Function HeadingRow(oSheet As Object) As Long
    Dim i As Long
    For i = 0 To 40
        If oSheet.getCellByPosition(0, i).getString() = "NPK-Position" Then
            HeadingRow = i
            Exit Function
        End If
    Next
    HeadingRow = -1
End Function

Function Bill(oDoc As Object) As Object
    Dim i As Long
    For i = 0 To oDoc.Sheets.getCount() - 1
        If HeadingRow(oDoc.Sheets.getByIndex(i)) >= 0 Then
            Bill = oDoc.Sheets.getByIndex(i)
            Exit Function
        End If
    Next
End Function

Function ColumnOf(oSheet As Object, sHeading As String) As Long
    Dim nRow As Long, i As Long
    nRow = HeadingRow(oSheet)
    For i = 0 To 80
        If oSheet.getCellByPosition(i, nRow).getString() = sHeading Then
            ColumnOf = i
            Exit Function
        End If
    Next
    ColumnOf = -1
End Function

Function LastRow(oSheet As Object) As Long
    Dim oCursor As Object
    oCursor = oSheet.createCursor()
    oCursor.gotoEndOfUsedArea(False)
    LastRow = oCursor.getRangeAddress().EndRow
End Function

Function RowOf(oSheet As Object, sKey As String, nNth As Long) As Long
    Dim i As Long, n As Long
    n = 0
    For i = HeadingRow(oSheet) + 1 To LastRow(oSheet)
        If oSheet.getCellByPosition(0, i).getString() = sKey Then
            If n = nNth Then
                RowOf = i
                Exit Function
            End If
            n = n + 1
        End If
    Next
    RowOf = -1
End Function

Sub WriteText(sPath As String, sText As String, bAppend As Boolean)
    Dim n As Integer
    n = FreeFile()
    If bAppend Then
        Open sPath For Append As #n
    Else
        Open sPath For Output As #n
    End If
    Print #n, sText
    Close #n
End Sub

Sub Fact(sText As String)
    WriteText(gFacts, sText, True)
End Sub

Sub CloseAll()
    Dim oComponents As Object, oEnum As Object, oDoc As Object
    oEnum = StarDesktop.getComponents().createEnumeration()
    Do While oEnum.hasMoreElements()
        oDoc = oEnum.nextElement()
        oDoc.close(True)
    Loop
End Sub
)basic";

} // namespace

// Splits the text in one pass, with bQuoted telling whether separators and line feeds belong to
// the field. With a comma, the line a,"b ""c""", gives three fields: a, then b "c", then an empty
// one. An empty line gives a row with one empty field.
std::vector<std::vector<std::string>> ParseCsvText(const std::string& strText, char chSeparator) {
    std::vector<std::vector<std::string>> listRows;
    std::vector<std::string> listRow;
    std::string strField;
    bool bQuoted = false, bAny = false;
    for (size_t i = 0; i < strText.size(); ++i) {
        const char ch = strText[i];
        if (bQuoted) {
            // The doubled quote must be tested before the single one, or its first half would end
            // the quoted part.
            if (ch == '"' && i + 1 < strText.size() && strText[i + 1] == '"') {
                strField += '"';
                ++i;
            } else if (ch == '"') {
                bQuoted = false;
            } else {
                strField += ch;
            }
        } else if (ch == '"') {
            bQuoted = true;
            bAny = true;
        } else if (ch == chSeparator) {
            listRow.push_back(strField);
            strField.clear();
            bAny = true;
        } else if (ch == '\n') {
            // Rows may end in CR LF; the CR has been collected as part of the last field by now.
            if (!strField.empty() && strField.back() == '\r')
                strField.pop_back();
            listRow.push_back(strField);
            listRows.push_back(listRow);
            listRow.clear();
            strField.clear();
            bAny = false;
        } else {
            strField += ch;
            bAny = true;
        }
    }
    // Adds a last row that has no line feed. bAny is false right after a line feed, so "a,b\n"
    // gives one row and no empty second one, while "a," still gets its empty second field.
    if (bAny) {
        listRow.push_back(strField);
        listRows.push_back(listRow);
    }
    return listRows;
}

// Start, Convert and RunMacro must name the same profile, since the settings and the macro module
// are files inside it.
std::string CSheetClient::ProfileUrl() {
    return "file://" + s_pDir->Path("profile");
}

// Lets soffice create its own profile through a small conversion and then changes the settings in
// it. The order matters: the settings file and the Basic module exist only after that first run,
// and Convert returns only when the command has ended, before the file is rewritten.
bool CSheetClient::Start() {
    if (s_pDir)
        return true;
    if (Shell("command -v soffice >/dev/null 2>&1") != 0)
        return false;
    s_pDir = std::make_unique<CTempDir>();
    const std::string strSeed = s_pDir->Write("seed.csv", "1\n");
    // The first run creates the profile.
    if (!Convert(strSeed, "xlsx", s_pDir->Path("")))
        return false;
    const std::string strXcu = s_pDir->Path("profile/user/registrymodifications.xcu");
    std::string strBytes = ReadBytes(strXcu);
    // If the items element is missing, the inner find returns npos, and a search from there
    // returns npos too, so the one check below covers both cases.
    const size_t nItems = strBytes.find('>', strBytes.find("<oor:items"));
    // RunMacro replaces the content of this module file and does not register a new module, so the
    // profile must already have it.
    if (nItems == std::string::npos ||
        !fs::exists(s_pDir->Path("profile/user/basic/Standard/Module1.xba")))
        return false;
    // Inserted right behind the start tag, so the items already in the file stay. OOXML and ODF
    // files have separate load settings, hence two entries.
    strBytes.insert(nItems + 1,
                    "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\">"
                    "<prop oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop>"
                    "</item>"
                    "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\">"
                    "<prop oor:name=\"ODFRecalcMode\" oor:op=\"fuse\"><value>0</value></prop>"
                    "</item>");
    s_pDir->Write("profile/user/registrymodifications.xcu", strBytes);
    return true;
}

// A later Start builds a new profile from the beginning.
void CSheetClient::Stop() {
    s_pDir.reset();
}

// Success is the exit status 0 of the whole command, whose output is discarded. After 300 seconds
// timeout ends soffice and returns 124, which counts as a failure. Without strInFilter soffice
// detects the type of the input itself. HOME points to the temporary folder, so the run does not
// use the user's own.
bool CSheetClient::Convert(const std::string& strFile, const std::string& strFilter,
                           const std::string& strOut, const std::string& strInFilter) {
    std::string strCommand = "HOME=" + ShellQuoted(s_pDir->Path("")) +
                             " timeout 300 soffice -env:UserInstallation=" + ProfileUrl() +
                             " --headless --norestore";
    if (!strInFilter.empty())
        strCommand += " --infilter=" + ShellQuoted(strInFilter);
    strCommand += " --convert-to " + ShellQuoted(strFilter) + " --outdir " + ShellQuoted(strOut) +
                  " " + ShellQuoted(strFile) + " >/dev/null 2>&1";
    return Shell(strCommand) == 0;
}

// Basic writes a quote inside a literal as two: say "hi" becomes "say ""hi""". Line breaks pass
// unchanged, but a Basic literal ends with its line, so the text must be a single line.
std::string CSheetClient::BasicString(const std::string& strText) {
    std::string strLiteral = "\"";
    for (char ch : strText) {
        if (ch == '"')
            strLiteral += '"';
        strLiteral += ch;
    }
    return strLiteral + "\"";
}

// Writes the helpers and the body as Module1, has soffice run it and judges the outcome by the
// files the macro leaves. The body is pasted into Sub Run, so it can hold statements but no Sub or
// Function of its own. An Exit Sub in it would skip the done file and count as a failure. strError
// is set only on failure.
bool CSheetClient::RunMacro(const std::string& strBody, std::string& strError) {
    const std::string strDone = s_pDir->Path("macro.done");
    const std::string strFailed = s_pDir->Path("macro.failed");
    const std::string strFacts = s_pDir->Path("macro.facts");
    std::error_code ec;
    // A done file left by an earlier macro would make a failing one look successful. Taking an
    // error code, remove does not throw.
    for (const std::string& strPath : {strDone, strFailed, strFacts})
        fs::remove(strPath, ec);
    // gFacts is set before the body, since Fact appends to that path. The done file is written
    // last and so proves that the body ran through. On an error the message is written before
    // CloseAll, so it is kept even if closing a document fails in turn. Without an error nothing
    // here closes documents; that is left to the body.
    const std::string strBasic = std::string(kBasicHelpers) +
                                 "\nSub Run\n"
                                 "    On Error GoTo Failed\n"
                                 "    gFacts = " +
                                 BasicString(strFacts) + "\n" + strBody + "\n    WriteText(" +
                                 BasicString(strDone) +
                                 ", \"done\", False)\n"
                                 "    Exit Sub\n"
                                 "Failed:\n"
                                 "    WriteText(" +
                                 BasicString(strFailed) +
                                 ", \"Error \" & Err & \" in line \" & Erl & \": \" & Error$, "
                                 "False)\n"
                                 "    CloseAll()\n"
                                 "End Sub\n";
    // The source is stored as XML text, and Basic uses the ampersand to join strings and angle
    // brackets to compare, so it must be escaped.
    s_pDir->Write("profile/user/basic/Standard/Module1.xba",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument "
                  "1.0//EN\" \"module.dtd\">\n"
                  "<script:module xmlns:script=\"http://openoffice.org/2000/script\" "
                  "script:name=\"Module1\" script:language=\"StarBasic\">" +
                      XmlEscaped(strBasic) + "</script:module>\n");
    // The single quotes keep the shell from interpreting the parentheses of the macro URL.
    const std::string strCommand = "HOME=" + ShellQuoted(s_pDir->Path("")) +
                                   " timeout 600 soffice -env:UserInstallation=" + ProfileUrl() +
                                   " --headless --norestore 'macro:///Standard.Module1.Run()'"
                                   " >/dev/null 2>&1";
    const int nStatus = Shell(strCommand);
    // The done file decides, whatever the exit status: a soffice that finishes the macro but is
    // then ended by the timeout still counts as a success.
    if (fs::exists(strDone))
        return true;
    // Neither file exists when soffice ended before the macro could report, for instance with
    // status 124 after the 600 seconds.
    strError = fs::exists(strFailed)
                   ? ReadBytes(strFailed)
                   : "soffice ended with " + std::to_string(nStatus) + " before the macro's end";
    return false;
}

// Returns the lines that the last macro wrote with Fact, in the order of its calls. RunMacro
// removes the file at its start, so they must be read before the next macro. A fact that contains
// a line feed comes back as several entries.
std::vector<std::string> CSheetClient::Facts() {
    std::vector<std::string> listFacts;
    std::istringstream in(ReadBytes(s_pDir->Path("macro.facts")));
    for (std::string strLine; std::getline(in, strLine);) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        listFacts.push_back(strLine);
    }
    return listFacts;
}

// The fresh HOME keeps settings in the user's home folder from influencing the result. Language
// variables are dropped as well, unless listEnv sets them.
CCliRun RunCli(const std::vector<std::string>& listArgs, const std::string& strDir,
               const std::vector<std::string>& listEnv) {
    CProcessOptions options;
    options.strCwd = strDir;
    options.listEnv = listEnv;
    options.bScratchHome = true;
    return RunProcess(CliArgv(listArgs), options);
}

// Flattens the JSON list to one line per quantity and repeats the position's key in each: a
// position with three quantities gives three lines, and one without quantities gives none.
std::vector<CTenderLine> TenderLines(const std::string& strDir, const std::string& strTender) {
    const CCliRun run = RunCli({"--json", "list", strTender}, strDir);
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    std::vector<CTenderLine> listLines;
    // With exceptions switched off, unreadable output gives a discarded value. That is no object,
    // so the caller gets an empty list rather than an exception.
    const nlohmann::json list = nlohmann::json::parse(run.strOut, nullptr, false);
    if (!list.is_object())
        return listLines;
    // The JSON is const, and its operator[] then requires that the name exists, so the program
    // must write each name read here.
    for (const auto& position : list["positions"])
        for (const auto& q : position["quantities"]) {
            CTenderLine line;
            line.strKey = position["key"];
            line.strKind = q["kind"];
            line.dQuantity = q["quantity"];
            line.bPriced = q["priced"];
            line.dPrice = q["price"];
            line.nFile = q["fileNo"];
            line.nOffset = q["priceOffset"];
            for (const char* pszCode : {"chapter", "ogl", "psl", "varg", "var", "lnr", "ekg", "et"})
                line.mapCodes[pszCode] = q[pszCode];
            listLines.push_back(line);
        }
    return listLines;
}

// Collects the amounts by label, so of two rows with the same label the later one counts. Output
// that is no JSON object leaves the totals at their defaults.
CTenderTotals TenderTotals(const std::string& strDir, const std::string& strTender) {
    const CCliRun run = RunCli({"--json", "totals", strTender}, strDir);
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    CTenderTotals totals;
    const nlohmann::json json = nlohmann::json::parse(run.strOut, nullptr, false);
    if (!json.is_object())
        return totals;
    totals.dTotal = json["total"];
    for (const auto& row : json["rows"])
        totals.mapChapters[row["label"]] = row["amount"];
    return totals;
}

// Compares the whole heading and returns the first match. The npos for a missing heading or
// heading row can be passed on to Field, which answers it with an empty string.
size_t CSheetValues::Column(const std::string& strHeading) const {
    if (nHeading >= listBill.size())
        return std::string::npos;
    const std::vector<std::string>& listRow = listBill[nHeading];
    for (size_t i = 0; i < listRow.size(); ++i)
        if (listRow[i] == strHeading)
            return i;
    return std::string::npos;
}

// Also covers rows that are shorter than the heading row.
std::string CSheetValues::Field(const std::vector<std::string>& listRow, size_t nColumn) {
    return nColumn < listRow.size() ? listRow[nColumn] : std::string();
}

// Reads the two CSV files that share the base name and looks for the heading row of the bill by
// its first field, as HeadingRow does in the macros. Without such a row nHeading ends at the
// number of rows, which Column takes as no heading.
CSheetValues ReadValues(const std::string& strBase) {
    CSheetValues values;
    values.listBill = ParseCsvText(ReadBytes(strBase + "-Leistungsverzeichnis.csv"), ',');
    values.listTotals = ParseCsvText(ReadBytes(strBase + "-Totale.csv"), ',');
    while (values.nHeading < values.listBill.size() &&
           (values.listBill[values.nHeading].empty() ||
            values.listBill[values.nHeading][0] != "NPK-Position"))
        ++values.nHeading;
    return values;
}

} // namespace tessaro::test
