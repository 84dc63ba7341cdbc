#pragma once
// Helpers shared by the tests: a scripted user interaction, a private
// temporary folder, environment variables set for one test, the example
// tender, a builder for fixed-column record lines, and bzip2 bytes.

#include "packing/cbzip2stream.h"
#include "platform/cplatformpath.h"
#include "sia451/cuserinteraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
// The C runtime of Windows names them otherwise; an empty value removes a
// variable there. Names and values are UTF-8, as every text of ours: the
// wide calls keep the letters that the ANSI code page has not ("Jürg" in a
// user's folder).
inline int setenv(const char* pszName, const char* pszValue, int) {
    return ::_wputenv_s(tessaro::PathOf(pszName).c_str(), tessaro::PathOf(pszValue).c_str());
}
inline int unsetenv(const char* pszName) {
    return ::_wputenv_s(tessaro::PathOf(pszName).c_str(), L"");
}
// Windows has no root: tests that ask whether they run as one never do.
inline int geteuid() {
    return 1000;
}
#endif

namespace tessaro::test {

// A line's price or quantity in francs or units, for comparing with the
// decimals a test writes: the integers of the file are exact in a double.
inline double Francs(long long nCents) {
    return static_cast<double>(nCents) / 100.0;
}
inline double Units(long long nThousandths) {
    return static_cast<double>(nThousandths) / 1000.0;
}

// Records every message and answers file questions from a script; an empty
// script answers "cancel".
class CScriptedInteraction : public CUserInteraction {
public:
    struct CMessage {
        std::string strText;
        bool bBeep;
    };

    void Message(const std::string& strText, bool bBeep) override {
        m_listMessages.push_back({strText, bBeep});
    }
    std::optional<std::string> AskForFile(const CFileRequest& request) override {
        m_listRequests.push_back(request);
        if (m_listAnswers.empty())
            return std::nullopt;
        std::optional<std::string> answer = m_listAnswers.front();
        m_listAnswers.pop_front();
        return answer;
    }
    EAnswer AskYesNoCancel(const std::string& strText) override {
        m_listQuestions.push_back(strText);
        if (m_listYesNoCancel.empty())
            return EAnswer::Cancel;
        EAnswer eAnswer = m_listYesNoCancel.front();
        m_listYesNoCancel.pop_front();
        return eAnswer;
    }
    void BeginWaitCursor() override {
        ++m_nWaitDepth;
        ++m_nWaitCount;
    }
    void EndWaitCursor() override { --m_nWaitDepth; }
    void Progress(long long nDone, long long nTotal) override {
        m_listProgress.emplace_back(nDone, nTotal);
    }

    std::vector<CMessage> m_listMessages;
    std::vector<CFileRequest> m_listRequests;
    std::deque<std::optional<std::string>> m_listAnswers;
    std::vector<std::string> m_listQuestions;
    std::deque<EAnswer> m_listYesNoCancel;
    int m_nWaitDepth = 0;
    int m_nWaitCount = 0;
    std::vector<std::pair<long long, long long>> m_listProgress; // done, total
};

// A fresh folder under the system temporary directory, removed at the end.
class CTempDir {
public:
    CTempDir() {
        std::random_device random;
        m_path =
            std::filesystem::temp_directory_path() / ("tessaro-test-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~CTempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    std::string Path(const std::string& strName) const { return (m_path / strName).string(); }

    // Writes the bytes as they are and returns the path.
    std::string Write(const std::string& strName, const std::string& strBytes) const {
        std::ofstream file(Path(strName), std::ios::binary);
        file << strBytes;
        return Path(strName);
    }

private:
    std::filesystem::path m_path;
};

// A record line with texts placed at 1-based columns, blanks between them.
// Texts are bytes (code page 850 where it matters).
inline std::string Record(std::initializer_list<std::pair<int, std::string>> listFields) {
    std::string strLine;
    for (const auto& [nColumn, strText] : listFields) {
        size_t nStart = static_cast<size_t>(nColumn - 1);
        if (strLine.size() < nStart + strText.size())
            strLine.resize(nStart + strText.size(), ' ');
        strLine.replace(nStart, strText.size(), strText);
    }
    return strLine;
}

// Common records of the fixtures.
inline std::string HeaderRecord(const std::string& strName = "Testprojekt", char chKind = 'A') {
    return Record({{1, "A"},
                   {8, "001"},
                   {11, "002"},
                   {44, std::string(1, chKind)},
                   {82, "12345"},
                   {93, strName}});
}
inline std::string EndRecord(int nContinuation) {
    char szField[16];
    std::snprintf(szField, sizeof(szField), "%+013d", nContinuation);
    return Record({{1, "Z"}, {62, szField}});
}
inline std::string PositionRecord(const std::string& strKey, const std::string& strTitle) {
    // strKey "211 112.300"
    return Record({{1, "G"},
                   {2, strKey.substr(0, 3)},
                   {8, strKey.substr(4, 3)},
                   {11, strKey.substr(8, 3)},
                   {42, "2"},
                   {93, strTitle}});
}
inline std::string TextRecord(const std::string& strKey, int nBlock, const std::string& strText) {
    char szBlock[8];
    std::snprintf(szBlock, sizeof(szBlock), "%02d", nBlock);
    return Record({{1, "G"},
                   {2, strKey.substr(0, 3)},
                   {8, strKey.substr(4, 3)},
                   {11, strKey.substr(8, 3)},
                   {14, szBlock},
                   {42, "3"},
                   {93, strText}});
}
// Quantity in thousandths and price in hundredths, as the file holds them.
inline std::string QuantityRecord(const std::string& strKey, char chKind, long long nQuantity,
                                  long long nPrice, const std::string& strCatalogueNo = "") {
    char szQuantity[24];
    char szPrice[24];
    std::snprintf(szQuantity, sizeof(szQuantity), "%014lld", nQuantity);
    std::snprintf(szPrice, sizeof(szPrice), "%+013lld", nPrice);
    return Record({{1, "G"},
                   {2, strKey.substr(0, 3)},
                   {8, strKey.substr(4, 3)},
                   {11, strKey.substr(8, 3)},
                   {42, "6"},
                   {44, std::string(1, chKind)},
                   {45, szQuantity},
                   {62, szPrice},
                   {82, strCatalogueNo}});
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadBytes(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The names in a folder, in UTF-8 as the folder's name.
inline std::set<std::string> Listing(const std::string& strFolder) {
    std::set<std::string> setNames;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(strFolder), ec))
        setNames.insert(Utf8Of(entry.path().filename()));
    return setNames;
}

// Lines joined with the line end.
inline std::string Lines(const std::vector<std::string>& listLines,
                         const std::string& strEnd = "\r\n") {
    std::string strBytes;
    for (const std::string& strLine : listLines)
        strBytes += strLine + strEnd;
    return strBytes;
}

// Environment variables set for the lifetime of the object, then restored
// (or removed again when they were not set before).
class CScopedEnvironment {
public:
    CScopedEnvironment() = default;
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;
    ~CScopedEnvironment() {
        for (auto it = m_listSaved.rbegin(); it != m_listSaved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& strName, const std::string& strValue) {
        Remember(strName);
        ::setenv(strName.c_str(), strValue.c_str(), 1);
#ifdef _WIN32
        // Windows finds its temporary folder in TMP, not TMPDIR.
        if (strName == "TMPDIR")
            Set("TMP", strValue);
#endif
    }
    void Unset(const std::string& strName) {
        Remember(strName);
        ::unsetenv(strName.c_str());
    }

private:
    void Remember(const std::string& strName) {
        for (const auto& saved : m_listSaved)
            if (saved.first == strName)
                return;
#ifdef _WIN32
        // Read as UTF-16, as setenv above writes it back.
        const wchar_t* pszWide = ::_wgetenv(PathOf(strName).c_str());
        const std::optional<std::string> value =
            pszWide ? std::optional<std::string>(Utf8Of(std::filesystem::path(pszWide)))
                    : std::nullopt;
#else
        const char* pszValue = std::getenv(strName.c_str());
        const std::optional<std::string> value =
            pszValue ? std::optional<std::string>(pszValue) : std::nullopt;
#endif
        m_listSaved.emplace_back(strName, value);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_listSaved;
};

#ifdef TESSARO_EXAMPLES
// Copies the example tender (Muster.01S, Muster.02S and its Muster.01E)
// into the folder.
inline void CopyExample(const std::string& strFolder) {
    for (const char* pszName : {"Muster.01S", "Muster.02S", "Muster.01E"})
        std::filesystem::copy_file(std::string(TESSARO_EXAMPLES) + "/" + pszName,
                                   std::filesystem::path(strFolder) / pszName);
}
#endif

// The bytes as one bzip2 stream.
inline std::string Compress(const std::string& strPlain) {
    std::istringstream in(strPlain);
    std::ostringstream out;
    EXPECT_TRUE(CompressStream(in, out));
    return out.str();
}

// A 32-bit number as four bytes, least significant first.
inline std::string U32(uint32_t nValue) {
    std::string strBytes;
    for (int i = 0; i < 4; ++i)
        strBytes += static_cast<char>((nValue >> (8 * i)) & 0xFF);
    return strBytes;
}

} // namespace tessaro::test
