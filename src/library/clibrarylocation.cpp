/*
 * Turns the text of a library location into a CLibraryLocation, and a location back into text.
 * Parse chooses by prefix: what follows "sqlite:" is taken unchanged as a file path, while a
 * PostgreSQL URI goes to ParsePostgres, which cuts it into user, host, port and database. A
 * refusal returns no location and leaves the text and the reason in strError. Describe puts the
 * desk's default file in place of an empty SQLite path.
 */
#include "library/clibrarylocation.h"

#include "platform/cplatformdatafolder.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

namespace tessaro {

namespace {

constexpr const char* kSqlitePrefix = "sqlite:";

// Gives 0 to 15, or -1 for any other character; Decoded uses the same -1 for a digit missing at
// the end.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A part of a URI with its "%XX" escapes decoded; nothing for a broken one.
std::optional<std::string> Decoded(std::string_view strPart) {
    std::string strText;
    for (size_t i = 0; i < strPart.size(); ++i) {
        if (strPart[i] != '%') {
            strText += strPart[i];
            continue;
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The bounds are checked first, so a text
        // ending in "%" or "%4" is refused instead of read past its end.
        const int nHigh = i + 1 < strPart.size() ? HexDigit(strPart[i + 1]) : -1;
        const int nLow = i + 2 < strPart.size() ? HexDigit(strPart[i + 2]) : -1;
        if (nHigh < 0 || nLow < 0)
            return std::nullopt;
        strText += static_cast<char>(nHigh * 16 + nLow);
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return strText;
}

// In "user@host:5432/prices" the first slash cuts off "prices", the "@" the user and the last
// colon the port. Each part is decoded only after it is cut out, so an escaped separator such as
// %2F stays inside its name.
std::optional<CLibraryLocation> ParsePostgres(std::string_view strRest, const std::string& strText,
                                              std::string& strError) {
    auto refuse = [&](int nWhy) -> std::optional<CLibraryLocation> {
        strError = strText + ": " + FormatResource(CResourceTable::Text(nWhy), {});
        return std::nullopt;
    };
    if (strRest.find_first_of("?#") != std::string_view::npos)
        return refuse(kIdLocationSettings);
    const size_t nSlash = strRest.find('/');
    // The database name is required, but the host may be empty, as in "/prices".
    if (nSlash == std::string_view::npos || nSlash + 1 >= strRest.size())
        return refuse(kIdLocationNoDatabase);
    std::string_view strAuthority = strRest.substr(0, nSlash);
    const std::string_view strDatabase = strRest.substr(nSlash + 1);
    CLibraryLocation location;
    location.eKind = CLibraryLocation::EKind::Postgres;
    // The last "@" separates, so an earlier unescaped one stays in the user name.
    const size_t nAt = strAuthority.rfind('@');
    if (nAt != std::string_view::npos) {
        const std::string_view strUser = strAuthority.substr(0, nAt);
        if (strUser.find(':') != std::string_view::npos)
            return refuse(kIdLocationPassword);
        std::optional<std::string> strDecoded = Decoded(strUser);
        if (!strDecoded)
            return refuse(kIdLocationEscape);
        location.postgres.strUser = *strDecoded;
        strAuthority.remove_prefix(nAt + 1);
    }
    // "[::1]:5432" for an IPv6 address, else "host:port".
    std::string_view strHost = strAuthority;
    std::string_view strPort;
    if (!strHost.empty() && strHost.front() == '[') {
        const size_t nClose = strHost.find(']');
        if (nClose == std::string_view::npos)
            return refuse(kIdLocationBracket);
        // "[::1]:5432" gives ":5432" here and then "::1" as host. The port is taken first because
        // nClose counts from the opening bracket, which the next line removes.
        strPort = strHost.substr(nClose + 1);
        strHost = strHost.substr(1, nClose - 1);
        if (!strPort.empty() && strPort.front() != ':')
            return refuse(kIdLocationAfterAddress);
        if (!strPort.empty())
            strPort.remove_prefix(1);
    } else if (const size_t nColon = strHost.rfind(':'); nColon != std::string_view::npos) {
        strPort = strHost.substr(nColon + 1);
        strHost = strHost.substr(0, nColon);
    }
    if (strPort.find_first_not_of("0123456789") != std::string_view::npos ||
        (strAuthority.find(':') != std::string_view::npos && strPort.empty()))
        return refuse(kIdLocationPort);
    std::optional<std::string> strHostDecoded = Decoded(strHost);
    std::optional<std::string> strDatabaseDecoded = Decoded(strDatabase);
    if (!strHostDecoded || !strDatabaseDecoded)
        return refuse(kIdLocationEscape);
    location.postgres.strHost = *strHostDecoded;
    location.postgres.strPort = std::string(strPort);
    location.postgres.strDatabase = *strDatabaseDecoded;
    return location;
}

} // namespace

std::optional<CLibraryLocation> CLibraryLocation::Parse(const std::string& strText,
                                                        std::string& strError) {
    const std::string strSqlite = kSqlitePrefix;
    // A text shorter than the prefix compares as different; upper and lower case count.
    if (strText.compare(0, strSqlite.size(), strSqlite) == 0) {
        if (strText.size() == strSqlite.size()) {
            strError = strText + ": " + CResourceTable::Text(kIdLocationNoFile);
            return std::nullopt;
        }
        CLibraryLocation location;
        location.strPath = strText.substr(strSqlite.size());
        return location;
    }
    for (const char* pszScheme : {"postgresql://", "postgres://"}) {
        const std::string strScheme = pszScheme;
        if (strText.compare(0, strScheme.size(), strScheme) == 0)
            return ParsePostgres(std::string_view(strText).substr(strScheme.size()), strText,
                                 strError);
    }
    strError = strText + ": " + CResourceTable::Text(kIdLocationUnknown);
    return std::nullopt;
}

std::string CLibraryLocation::Describe() const {
    if (eKind == EKind::Postgres)
        return DescribeTarget(postgres);
    // Parse refuses an empty path, so an empty one comes from a location set up in another way.
    // Without a user data folder only the prefix is left.
    return kSqlitePrefix + (strPath.empty() ? DeskLibraryPath() : strPath);
}

std::string DescribeTarget(const CPostgresTarget& target) {
    std::string strText = "postgresql://";
    if (!target.strUser.empty())
        strText += target.strUser + "@";
    // An IPv6 address in brackets, as the URI writes it.
    const bool bAddress = target.strHost.find(':') != std::string::npos;
    // Without brackets the colons of the address would run into the one before the port.
    strText += bAddress ? "[" + target.strHost + "]" : target.strHost;
    if (!target.strPort.empty())
        strText += ":" + target.strPort;
    return strText + "/" + target.strDatabase;
}

// Empty when there is no user data folder, as the path would otherwise be relative. It only names
// the file and does not create it.
std::string DeskLibraryPath() {
    const std::string strData = UserDataFolder();
    if (strData.empty())
        return {};
    return Utf8Of(PathOf(strData) / "Tessaro" / "preisbibliothek.sqlite");
}

} // namespace tessaro
