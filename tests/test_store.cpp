/*
 * Checks the store that holds a tender's positions and the small helpers around it: markers, keys,
 * chapter labels, catalogue titles and columns, text joining and the names of the files of a set.
 * A position lives in a hash map under its key, while a separate list gives the order of the keys,
 * so the store tests look at both and at who fills which. The catalogue tests add titles first,
 * then compute the columns and then count them. Where a result is hard to write down, as for the
 * threaded joining or the merge of keys, the expected value is built again in a simple way and
 * compared.
 */
#include "ctestsupport.h"
#include "res/cresourcetable.h"
#include "sia451/csiastore.h"
#include "sia451/ctextjoiner.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <random>
#include <utility>

namespace tessaro {
namespace {

// The three marked keys carry their 9 in different groups: at the head of the last, at the head of
// the first and in the middle of the second. The last case begins with a 9 too but does not have
// the form of a key, and its marker stays empty, so a search for the character alone would not
// pass.
TEST(PositionMarker, ReserveWhenTheKeyHoldsANine) {
    const struct {
        const char* pszKey;
        const char* pszMarker;
    } arrCases[] = {{"211 112.900", "R"}, {"911 111.100", "R"}, {"211 192.100", "R"},
                    {"111 111.100", ""},  {"211 112.300", ""},  {"9nokey", ""}};
    for (const auto& c : arrCases) {
        CSiaPosition position;
        position.m_strKey = c.pszKey;
        SetPositionMarker(position);
        EXPECT_EQ(position.m_strMarker, c.pszMarker) << c.pszKey;
    }
}

// Each group is padded with zeros to three digits. With all keys equally long, comparing them as
// text gives the same order as comparing their numbers, which the insertion in key order relies
// on: "001 002.003" sorts before "211 112.300".
TEST(PositionKey, IsThreeDigitGroups) {
    EXPECT_EQ(FormatPositionKey(211, 112, 300), "211 112.300");
    EXPECT_EQ(FormatPositionKey(1, 2, 3), "001 002.003");
    EXPECT_EQ(FormatPositionKey(0, 0, 0), "000 000.000");
}

// The same catalogue has a name in each language, and a file may carry any
// of them whatever language the program runs in: every kind gives the same
// label in every language.
TEST(ChapterLabel, PointAfterTheThirdCharacterForBkpAndSkpInEveryLanguage) {
    // The point goes in only when something follows the third character: "2110" becomes "211.0",
    // while "211" gets no trailing point and "21" stays as it is.
    const struct {
        const char* pszKind;
        const char* pszNumber;
        const char* pszLabel;
    } arrCases[] = {
        // BKP and its French and Italian names, SKP and its.
        {"BKP", "21100", "211.00"},
        {"CFC", "21100", "211.00"},
        {"CCC", "21100", "211.00"},
        {"SKP", "21100", "211.00"},
        {"CFH", "21100", "211.00"},
        {"CCO", "21100", "211.00"},
        {"BKP", "2110", "211.0"},
        {"CFC", "211", "211"},
        {"CCO", "21", "21"},
        // NPK in its three names, no kind, unknown kinds: as they are.
        {"NPK", "21100", "21100"},
        {"CAT", "21100", "21100"},
        {"CPN", "21100", "21100"},
        {"", "21100", "21100"},
        {"XYZ", "21100", "21100"},
    };
    for (ELanguage eLanguage : {ELanguage::German, ELanguage::French, ELanguage::Italian}) {
        // The language is set on the class and not on an object, so it outlasts this loop and
        // applies to whatever runs later in the same process.
        CResourceTable::SetLanguage(eLanguage);
        for (const auto& c : arrCases)
            EXPECT_EQ(FormatChapterLabel(c.pszNumber, c.pszKind), c.pszLabel)
                << c.pszKind << " " << c.pszNumber << " in language "
                << static_cast<int>(eLanguage);
    }
    // Puts German back for the tests that follow. The loop uses EXPECT and not ASSERT, so a failed
    // label does not leave the test before this line is reached.
    CResourceTable::SetLanguage(ELanguage::German);
}

TEST(Catalogues, FirstTitleWinsLastYearWins) {
    CSiaCatalogues catalogues;
    catalogues.AddChapterTitle("211.00", "Baumeister", "arbeiten");
    catalogues.AddChapterTitle("211.00", "Anderer Titel", "");
    catalogues.AddChapterTitle("214.00", "Holzbau", "");
    // The two parts of a title are joined by a line break, but an empty second part adds none, as
    // "Holzbau" shows. The second call for 211.00 changes nothing, not even by appending.
    EXPECT_EQ(catalogues.m_mapChapterTitles["211.00"], "Baumeister\narbeiten");
    EXPECT_EQ(catalogues.m_mapChapterTitles["214.00"], "Holzbau");

    catalogues.AddEkgTitle("C01", "Erste");
    catalogues.AddEkgTitle("C01", "Zweite");
    catalogues.AddEtTitle("ET1", "Erste");
    catalogues.AddEtTitle("ET1", "Zweite");
    EXPECT_EQ(catalogues.m_mapEkgTitles["C01"], "Erste");
    EXPECT_EQ(catalogues.m_mapEtTitles["ET1"], "Erste");

    // Years and texts follow the opposite rule to the titles: a later call replaces the earlier
    // value.
    catalogues.SetChapterYear(211, 1998);
    catalogues.SetChapterYear(211, 2012);
    catalogues.SetChapterText(7, "a");
    catalogues.SetChapterText(7, "b");
    // The number is turned into a text key of three digits, so chapter 7 is found under "007" and
    // not under "7".
    EXPECT_EQ(catalogues.m_mapChapterYears["211"], "2012");
    EXPECT_EQ(catalogues.m_mapChapterTexts["007"], "b");
}

// A title with an empty second code is still stored for its group, but does not raise the flag of
// the finer level. That flag decides whether the level gets a column.
TEST(Catalogues, PslAndVarFlagsOnlyForNonEmptyCodes) {
    CSiaCatalogues catalogues;
    catalogues.AddOglPslTitle("10", "", "Haus");
    catalogues.AddVargVarTitle("V01", "", "Gruppe");
    EXPECT_EQ(catalogues.m_bHasPsl, 0);
    EXPECT_EQ(catalogues.m_bHasVar, 0);
    catalogues.ComputeHierarchyColumns();
    catalogues.CountHierarchyColumns();
    // A level that is not in use has column -1 and leaves no gap: OGL takes 0, PSL is absent, and
    // VARG therefore takes 1, which makes two columns.
    EXPECT_EQ(catalogues.m_nColOgl, 0);
    EXPECT_EQ(catalogues.m_nColPsl, -1);
    EXPECT_EQ(catalogues.m_nColVarg, 1);
    EXPECT_EQ(catalogues.m_nColVar, -1);
    EXPECT_EQ(catalogues.m_nHierarchyColumns, 2);

    catalogues.AddOglPslTitle("10", "1", "Haus West");
    catalogues.AddVargVarTitle("V01", "001", "Variante 1");
    // Both codes form one map key with an underscore between them, so "10" and "1" are looked up
    // as "10_1".
    EXPECT_EQ(catalogues.m_mapOglPslTitles["10_1"], "Haus West");
    EXPECT_EQ(catalogues.m_bHasPsl, 1);
    EXPECT_EQ(catalogues.m_bHasVar, 1);
}

TEST(Catalogues, HierarchyColumnsInLevelOrder) {
    CSiaCatalogues catalogues;
    // The titles are added out of level order on purpose of the check: the column numbers must
    // come from the fixed order of the levels and not from the order of the calls.
    catalogues.AddEtTitle("ET1", "t");
    catalogues.AddChapterTitle("211", "t", "");
    catalogues.AddEkgTitle("C01", "t");
    catalogues.AddOglPslTitle("10", "1", "t");
    catalogues.AddVargVarTitle("V01", "001", "t");
    catalogues.ComputeHierarchyColumns();
    catalogues.CountHierarchyColumns();
    EXPECT_EQ(catalogues.m_nColChapter, 0);
    EXPECT_EQ(catalogues.m_nColOgl, 1);
    EXPECT_EQ(catalogues.m_nColPsl, 2);
    EXPECT_EQ(catalogues.m_nColVarg, 3);
    EXPECT_EQ(catalogues.m_nColVar, 4);
    EXPECT_EQ(catalogues.m_nColLnr, -1); // the LNR column is never shown
    // EKG follows VAR directly, 4 and then 5, since LNR uses up no number.
    EXPECT_EQ(catalogues.m_nColEkg, 5);
    EXPECT_EQ(catalogues.m_nColEt, 6);
    EXPECT_EQ(catalogues.m_nHierarchyColumns, 7);
}

TEST(Catalogues, ResetKeepsChapterYearsTextsAndLabel) {
    CSiaCatalogues catalogues;
    catalogues.AddChapterTitle("211", "t", "");
    catalogues.AddOglPslTitle("10", "1", "t");
    catalogues.AddVargVarTitle("V01", "001", "t");
    catalogues.AddEkgTitle("C01", "t");
    catalogues.AddEtTitle("ET1", "t");
    // Every map and flag that the reset must clear is filled first; otherwise the checks for
    // emptiness below would pass without a reset.
    catalogues.SetSelectedVariant("V01", "001");
    catalogues.SetChapterYear(211, 1998);
    catalogues.SetChapterText(211, "Baumeister");
    catalogues.m_strCatalogueLabel = ":BKP";
    catalogues.ComputeHierarchyColumns();
    catalogues.CountHierarchyColumns();

    catalogues.ResetCatalogues();
    EXPECT_TRUE(catalogues.m_mapChapterTitles.empty());
    EXPECT_TRUE(catalogues.m_mapOglPslTitles.empty());
    EXPECT_TRUE(catalogues.m_mapVargVarTitles.empty());
    EXPECT_TRUE(catalogues.m_mapEkgTitles.empty());
    EXPECT_TRUE(catalogues.m_mapEtTitles.empty());
    EXPECT_TRUE(catalogues.m_mapSelectedVariants.empty());
    EXPECT_EQ(catalogues.m_bHasPsl, 0);
    EXPECT_EQ(catalogues.m_bHasVar, 0);
    EXPECT_EQ(catalogues.m_nColChapter, -1);
    EXPECT_EQ(catalogues.m_nColEt, -1);
    EXPECT_EQ(catalogues.m_mapChapterYears.size(), 1u);
    EXPECT_EQ(catalogues.m_mapChapterTexts.size(), 1u);
    EXPECT_EQ(catalogues.m_strCatalogueLabel, ":BKP");
    // The reset sets the columns back to -1 but leaves the count at its last value, here 7. Code
    // that needs the number for the next titles has to compute and count the columns again.
    EXPECT_EQ(catalogues.m_nHierarchyColumns, 7);
}

TEST(Catalogues, SelectedVariant) {
    CSiaCatalogues catalogues;
    catalogues.SetSelectedVariant("V01", "001");
    EXPECT_TRUE(catalogues.IsSelectedVariant("V01", "001"));
    EXPECT_FALSE(catalogues.IsSelectedVariant("V01", "002"));
    // Once a group has a selected variant, a line of that group without a VAR code no longer
    // counts.
    EXPECT_FALSE(catalogues.IsSelectedVariant("V01", ""));
    // A group without a selected variant counts only an empty VAR code.
    EXPECT_TRUE(catalogues.IsSelectedVariant("V02", ""));
    EXPECT_FALSE(catalogues.IsSelectedVariant("V02", "001"));
    // A second call for the same group is accepted and its variant becomes the selected one.
    catalogues.SetSelectedVariant("V01", "002");
    EXPECT_TRUE(catalogues.IsSelectedVariant("V01", "002"));
}

TEST(Store, PositionsInFileOrderOrInKeyOrder) {
    CSiaStore store;
    store.AddPosition("211 300.000", false);
    store.AddPosition("211 100.000", false);
    store.AddPosition("211 500.000", false);
    EXPECT_EQ(store.m_listPositionKeys,
              (std::vector<std::string>{"211 300.000", "211 100.000", "211 500.000"}));

    // In key order: before the first greater key; at the end when none is.
    store.AddPosition("211 400.000", true);
    store.AddPosition("211 600.000", true);
    store.AddPosition("211 050.000", true);
    // The list was not sorted before, and inserting does not sort it. For 400 the keys 300 and 100
    // are smaller, so it lands before 500; 600 finds no greater key and goes to the end; 050 lands
    // before 300, the very first key. The old keys keep their order among themselves.
    EXPECT_EQ(store.m_listPositionKeys,
              (std::vector<std::string>{"211 050.000", "211 300.000", "211 100.000", "211 400.000",
                                        "211 500.000", "211 600.000"}));
    EXPECT_EQ(store.m_mapPositions.size(), store.m_listPositionKeys.size());
    // ASSERT and not EXPECT, because the next line follows the pointer.
    ASSERT_NE(store.FindPosition("211 400.000"), nullptr);
    EXPECT_EQ(store.FindPosition("211 400.000")->m_strKey, "211 400.000");
    EXPECT_EQ(store.FindPosition("211 999.000"), nullptr);

    store.FreePositions();
    EXPECT_TRUE(store.m_mapPositions.empty());
}

// After a large tender the map gives its buckets back: the next tender finds
// it as a fresh store does, and the memory of the old one is not kept.
TEST(Store, AfterFreePositionsTheMapIsAsAFreshOne) {
    // Lists the keys as the hash map iterates over them, which is not sorted and depends on the
    // number of buckets and on the order of insertion. Two maps filled alike give the same
    // sequence only if their tables are alike too, so this shows more than a comparison of the
    // contents.
    auto keysInMapOrder = [](const CSiaStore& store) {
        std::vector<std::string> listKeys;
        for (const auto& [strKey, pPosition] : store.m_mapPositions)
            listKeys.emplace_back(strKey);
        return listKeys;
    };
    const std::vector<std::string> listSmall = {"211 100.000", "211 100.100", "211 200.000",
                                                "214 100.000", "214 110.000", "221 100.000",
                                                "221 300.000", "311 100.000"};
    CSiaStore fresh;
    for (const std::string& strKey : listSmall)
        fresh.AddPosition(strKey, false);

    CSiaStore used;
    // Makes 5000 different keys, from "001 000.000" to "005 999.000", enough to make the map grow
    // far beyond what eight positions need.
    for (int i = 0; i < 5000; ++i)
        used.AddPosition(FormatPositionKey(1 + i / 1000, i % 1000, 0), false);
    used.FreePositions();
    // The list of keys is separate from the map, so the test empties it itself before the small
    // tender goes in.
    used.m_listPositionKeys.clear();
    for (const std::string& strKey : listSmall)
        used.AddPosition(strKey, false);
    EXPECT_EQ(keysInMapOrder(used), keysInMapOrder(fresh));
    EXPECT_EQ(used.m_mapPositions.bucket_count(), fresh.m_mapPositions.bucket_count());
}

// Keys of the usual form hash by their digits, anything else by the string;
// either way each key finds its own position and no other.
TEST(Store, KeysOfEveryFormFindTheirOwnPosition) {
    // Many of these are near misses of the usual form. Some have its eleven characters but a
    // letter, a minus sign or another separator in it, some are one character too long, one has
    // the digits without separators, and the last has bytes above 127, which are negative where
    // char is signed.
    const std::vector<std::string> listKeys = {"211 100.000",
                                               "000 000.000",
                                               "999 999.999",
                                               "211 100.001",
                                               "211 100.00a",
                                               "21a 100.000",
                                               "211:100/000",
                                               "-01 100.000",
                                               "2111 100.000",
                                               "211 100.0000",
                                               "",
                                               " ",
                                               "211100000",
                                               "\xff\xfe\xfd 100.000"};
    CSiaStore store;
    for (const std::string& strKey : listKeys)
        store.AddPosition(strKey, false)->m_strTitle = "title " + strKey;
    // Equal sizes mean that no key was taken for another one; a mix-up would have left fewer
    // positions than keys.
    ASSERT_EQ(store.m_mapPositions.size(), listKeys.size());
    for (size_t i = 0; i < listKeys.size(); ++i) {
        const CSiaPosition* pPosition = store.FindPosition(listKeys[i]);
        ASSERT_NE(pPosition, nullptr) << listKeys[i];
        EXPECT_EQ(pPosition->m_strTitle, "title " + listKeys[i]);
    }
    // Each of these is close to a stored key or to the usual form, yet was never added: a lookup
    // has to compare the whole text and not rest on an equal hash.
    for (const char* pszAbsent :
         {"211 100.002", "211 100.00b", "211 100 000", "211 100.00", "001 000.000"})
        EXPECT_EQ(store.FindPosition(pszAbsent), nullptr) << pszAbsent;
}

// A position made elsewhere goes in once; a second one under the same key
// leaves the stored one, and itself, as they were.
TEST(Store, InsertPositionKeepsTheFirstOfAKey) {
    CSiaStore store;
    auto pFirst = std::make_unique<CSiaPosition>();
    pFirst->m_strKey = "211 100.000";
    pFirst->m_strTitle = "first";
    // The plain pointer is taken before the call, since a successful insertion empties the owner.
    CSiaPosition* pExpected = pFirst.get();
    // The result is the stored position and whether it was inserted now. The owner is passed by
    // reference and is emptied only on success, so the caller can tell from either.
    EXPECT_EQ(store.InsertPosition(pFirst), std::make_pair(pExpected, true));
    EXPECT_EQ(pFirst, nullptr);

    auto pSecond = std::make_unique<CSiaPosition>();
    pSecond->m_strKey = "211 100.000";
    pSecond->m_strTitle = "second";
    // On a key already present the result points to the stored position, not to the one offered,
    // which stays with the caller and can still be used or merged.
    EXPECT_EQ(store.InsertPosition(pSecond), std::make_pair(pExpected, false));
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->m_strTitle, "second");
    EXPECT_EQ(store.FindPosition("211 100.000")->m_strTitle, "first");
    EXPECT_EQ(store.m_mapPositions.size(), 1u);
    // Only the map: the caller lists the key.
    EXPECT_TRUE(store.m_listPositionKeys.empty());
}

TEST(Store, JoinAllTextsLeavesEmptyTextsAlone) {
    CSiaStore store;
    CSiaPosition* pWithText = store.AddPosition("211 100.000", false);
    pWithText->m_strText = "Aushub von Hand in\nleichtem Boden\nBodenklasse 3";
    CSiaPosition* pEmpty = store.AddPosition("211 200.000", false);
    store.JoinAllTexts();
    // Three lines become two: the first two are joined with a space, while "Bodenklasse 3" keeps a
    // line of its own.
    EXPECT_EQ(pWithText->m_strJoinedText, "Aushub von Hand in leichtem Boden\nBodenklasse 3");
    EXPECT_EQ(pWithText->m_nJoinedLines, 2);
    EXPECT_EQ(pEmpty->m_strJoinedText, "");
    // An empty text counts as no line at all, not as one empty line.
    EXPECT_EQ(pEmpty->m_nJoinedLines, 0);
}

// A large store is joined in parts on several threads: every position with
// text is joined exactly once, with its own text, whatever part it fell in.
// Texts that grow afterwards (the reader then clears m_bTextJoined) are
// joined again, into the room their earlier joined text had; the others are
// left as they are.
TEST(Store, JoinAllTextsOfALargeStoreJoinsEveryText) {
    CSiaStore store;
    const char* arrTexts[] = {"Aushub von Hand in\nleichtem Boden", "Beton-\nschalung",
                              "Zeile eins.\nZeile zwei", "a\nb\nc", "---\nRegel"};
    constexpr int kPositions = 20'011;
    for (int i = 0; i < kPositions; ++i) {
        // The index is split into the first two groups, so 20010 becomes "020 010.000" and no two
        // positions share a key. The same formula finds them again below.
        CSiaPosition* pPosition =
            store.AddPosition(FormatPositionKey(i / 1000, i % 1000, 0), false);
        // Every seventh position has no text; the others carry their number.
        if (i % 7 != 0)
            pPosition->m_strText = std::string(arrTexts[i % 5]) + "\n" + std::to_string(i);
    }
    // Run after each round. A failed ASSERT in here leaves only this lambda, not the test, so the
    // second round still runs. The lambda returns nothing because ASSERT needs that.
    auto check = [&store](const std::string& strRound) {
        int nJoined = 0;
        for (int i = 0; i < kPositions; ++i) {
            const CSiaPosition& position =
                *store.FindPosition(FormatPositionKey(i / 1000, i % 1000, 0));
            if (position.m_strText.empty()) {
                ASSERT_EQ(position.m_strJoinedText, "") << strRound << i;
                continue;
            }
            // The expected text is joined afresh on this thread from the position's own text. As
            // that text holds the position's number, a result stored at the wrong position does
            // not match.
            CTextJoiner joiner(position.m_strText, 50);
            ASSERT_EQ(position.m_strJoinedText, joiner.TakeResult()) << strRound << i;
            // The line count is the number of line breaks plus one, which holds here because
            // positions without text were skipped above.
            ASSERT_EQ(position.m_nJoinedLines, 1 + std::count(position.m_strJoinedText.begin(),
                                                              position.m_strJoinedText.end(), '\n'))
                << strRound << i;
            ASSERT_TRUE(position.m_bTextJoined) << strRound << i;
            ++nJoined;
        }
        // The indexes from 0 that divide by seven are counted by rounding up: (20011 + 6) / 7
        // gives 2859, which leaves 17152 joined texts.
        EXPECT_EQ(nJoined, kPositions - (kPositions + 6) / 7) << strRound;
    };
    store.JoinAllTexts();
    check("first round, position ");

    // Every third text grows, by more than its joined text holds.
    for (int i = 0; i < kPositions; i += 3) {
        CSiaPosition& position = *store.FindPosition(FormatPositionKey(i / 1000, i % 1000, 0));
        // Position 21, for example, is a multiple of both three and seven and has no text. Giving
        // it one here would upset the count that the check expects.
        if (position.m_strText.empty())
            continue;
        position.m_strText +=
            "\nund dazu noch ein weiterer Absatz mit vielen Worten\n" + std::to_string(i);
        // The flag has to be cleared together with the change of the text, as JoinAllTexts takes a
        // set flag to mean that the joined text is still good.
        position.m_bTextJoined = false;
    }
    store.JoinAllTexts();
    check("second round, position ");
}

} // namespace
} // namespace tessaro

namespace tessaro {
namespace {

// The merge that lists new keys must give exactly the order of inserting
// them one by one before the first greater key, whatever the order of the
// old keys and of the new ones.
TEST(Store, KeyOrderMergeEqualsOneByOneInsertion) {
    std::mt19937 random(4711);
    for (int nRound = 0; nRound < 200; ++nRound) {
        // The numbers 0 to 39 occur once each, so no key is in both lists or twice in one, and the
        // order of equal keys does not come into it.
        std::vector<int> listNumbers(40);
        std::iota(listNumbers.begin(), listNumbers.end(), 0);
        std::shuffle(listNumbers.begin(), listNumbers.end(), random);
        // At most 19 keys are old, which leaves at least 21 new ones. The resize below to at most
        // 19 therefore only shortens the list and never fills it up with empty keys. Either list
        // may also be empty.
        const size_t nOld = random() % 20;
        std::vector<std::string> listOld;
        std::vector<std::string> listNew;
        for (size_t i = 0; i < listNumbers.size(); ++i)
            (i < nOld ? listOld : listNew).push_back(FormatPositionKey(1, listNumbers[i], 0));
        listNew.resize(random() % 20);
        // Every third round starts from a sorted list, the others from a shuffled one, where
        // "before the first greater key" is not the same as the sorted place.
        if (nRound % 3 == 0)
            std::sort(listOld.begin(), listOld.end());

        std::vector<std::string> listExpected = listOld;
        for (const std::string& strKey : listNew) {
            // The plain reference: with no greater key the search returns the end, and the
            // insertion there appends.
            auto it = std::find_if(listExpected.begin(), listExpected.end(),
                                   [&](const std::string& strOther) { return strOther > strKey; });
            listExpected.insert(it, strKey);
        }
        CSiaStore store;
        // Only the list is filled and the map stays empty, since the merge is checked on the keys
        // alone.
        store.m_listPositionKeys = listOld;
        store.InsertKeysInKeyOrder(listNew);
        ASSERT_EQ(store.m_listPositionKeys, listExpected) << "round " << nRound;
    }
}

} // namespace
} // namespace tessaro

#include "sia451/csiafiles.h"

namespace tessaro {
namespace {

TEST(SetFileNames, NamesBaseNamesAndFolders) {
    EXPECT_EQ(SiaSetFileName("/t/Muster", 1), "/t/Muster.01S");
    EXPECT_EQ(SiaSetFileName("/t/Muster", 9), "/t/Muster.09S");
    // The zero is a fixed prefix and not padding to two digits, so number 10 gives "010" and not
    // "10".
    EXPECT_EQ(SiaSetFileName("/t/Muster", 10), "/t/Muster.010S");
    EXPECT_EQ(SiaBaseName("/t/Muster.02S"), std::optional<std::string>("/t/Muster"));
    EXPECT_EQ(SiaBaseName("/my.files/tender"), std::optional<std::string>("/my"));
    // A name without a point gives no value at all, which is different from an empty base name.
    EXPECT_EQ(SiaBaseName("tender"), std::nullopt);
    EXPECT_EQ(FileNameOf("/a/b/c.01S"), "c.01S");
    EXPECT_EQ(FileNameOf("C:\\a\\c.01S"), "c.01S");
    EXPECT_EQ(FolderOf("/a/b/c.01S"), "/a/b");
    // The folder comes without its closing separator, and a bare file name gives an empty text.
    EXPECT_EQ(FolderOf("c.01S"), "");
}

TEST(SetFileNames, FoundInAnyLetterCaseOfTheExtension) {
#ifdef _WIN32
    GTEST_SKIP()
        << "letter case of file names is told apart on Linux only; Windows finds any case itself";
#else
    test::CTempDir dir;
    dir.Write("lower.01s", "x");
    dir.Write("Mixed.01S", "x");
    // The result is the spelling found on disk and not the one asked for, so it can be opened
    // where letter case matters.
    EXPECT_EQ(FindFileAnyCase(dir.Path("lower.01S")), dir.Path("lower.01s"));
    EXPECT_EQ(FindFileAnyCase(dir.Path("Mixed.01S")), dir.Path("Mixed.01S"));
    // Only the extension's case is free; the name is not.
    EXPECT_EQ(FindFileAnyCase(dir.Path("LOWER.01s")), std::nullopt);
    EXPECT_EQ(FindFileAnyCase(dir.Path("none.01S")), std::nullopt);
    // Both spellings present: the exact one wins.
    dir.Write("lower.01S", "y");
    EXPECT_EQ(FindFileAnyCase(dir.Path("lower.01S")), dir.Path("lower.01S"));
#endif
}

} // namespace
} // namespace tessaro
