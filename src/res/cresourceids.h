#pragma once
// The ids of the resource table and of the commands, for the whole program.
// Every text the code loads by id and every command id it sends or handles
// is named here once; apart from the string table in cresourcestrings.cpp,
// no code spells out an id as a number.
//
// Text ids are listed in TESSARO_TEXT_IDS, X(name, id) per row, which
// defines the constant tessaro::name and kTextIds, the list of all of them:
// a test checks that each one has a text in German, French and Italian.
// Comments inside the list are C comments, as it is one macro.
//
// Command ids live in tessaro::cmd. Most of them also have a status-bar
// prompt in the table under the same id ("status text\ntooltip"); the
// menu tests check those.

// clang-format off
#define TESSARO_TEXT_IDS(X)                                                    \
    /* The document string: window title, file type and its description. */    \
    X(kIdDocumentString, 128)                                                  \
    /* The program: title, status bar, save prompt, start-up. */               \
    X(kIdApplicationTitle, 57344)                                              \
    X(kIdReady, 57345)                                                         \
    X(kIdIndicatorCaps, 59137)                                                 \
    X(kIdIndicatorNum, 59138)                                                  \
    X(kIdIndicatorScroll, 59139)                                               \
    X(kIdSavePrompt, 61699)                                                    \
    X(kIdTempFolderRefused, 1064)                                              \
    /* The about box. */                                                       \
    X(kIdAboutTitle, 2000)                                                     \
    X(kIdAboutVersion, 2001)                                                   \
    X(kIdAboutPurpose, 2002)                                                   \
    X(kIdAboutCompany, 2003)                                                   \
                                                                               \
    /* Catalogue kinds of the B record, compared with the file's text. */      \
    X(kIdCatalogueNpk, 1000)                                                   \
    X(kIdCatalogueBkp, 1001)                                                   \
    X(kIdCatalogueSkp, 1002)                                                   \
    /* The unit of a "per" position (kind W). */                               \
    X(kIdPer, 1004)                                                            \
                                                                               \
    /* Reading, saving, packing and unpacking a tender. */                     \
    X(kIdWrongFileKind, 1003)                                                  \
    X(kIdNotSiaFile, 1031)                                                     \
    X(kIdFileMissing, 1032)                                                    \
    X(kIdSaveDone, 1033)                                                       \
    X(kIdSaveFailed, 1034)                                                     \
    X(kIdUnpackTargetExists, 1035)                                             \
    X(kIdCannotOpen, 1036)                                                     \
    X(kIdWrongVersion, 1037)                                                   \
    X(kIdFolderNotCreated, 1039)                                               \
    X(kIdFileChanged, 1102)                                                    \
    X(kIdLineTooShort, 1103)                                                   \
    X(kIdPriceTooLarge, 1104)                                                  \
    X(kIdHierarchyDamaged, 1105)                                               \
    X(kIdPackedDamaged, 1106)                                                  \
    /* A typed or given price that is not one number. */                      \
    X(kIdNotAPrice, 1107)                                                      \
    /* A file of a set that cannot be read as a tender. */                    \
    X(kIdNotAFile, 1120)                                                       \
    X(kIdUnreadable, 1121)                                                     \
    X(kIdEmptyFile, 1122)                                                      \
    X(kIdNoEndRecord, 1123)                                                    \
    X(kIdOutOfMemory, 1124)                                                    \
    X(kIdLinesPadded, 1125)                                                    \
    X(kIdSaveFinished, 1126)                                                   \
    X(kIdTruncated, 1127)                                                      \
    /* Save As: a new name that is a file of the open tender or of another. */ \
    X(kIdSaveAsOwnFile, 1128)                                                  \
    X(kIdSaveAsOtherSet, 1129)                                                 \
    /* What is left to price, and pasting prices. */                           \
    X(kIdPricingStatus, 1140)                                                  \
    X(kIdUnpricedSendOne, 1141)                                                \
    X(kIdUnpricedSendMany, 1142)                                               \
    X(kIdPasteNotAPrice, 1143)                                                 \
    X(kIdPasteLeftOver, 1147)                                                  \
    /* Pasting rows with position numbers, rounding of a typed price. */      \
    X(kIdPasteNoPriceColumn, 1250)                                             \
    X(kIdPasteUnknownKey, 1251)                                                \
    X(kIdPasteRowCount, 1252)                                                  \
    X(kIdPriceRounded, 1253)                                                   \
    /* Exporting the bill and importing prices in the window. */               \
    X(kIdExportFilter, 1144)                                                   \
    X(kIdImportFilter, 1145)                                                   \
    X(kIdExportDone, 1146)                                                     \
    X(kIdImportTitle, 2042)                                                    \
    X(kIdImportApply, 2043)                                                    \
    X(kIdImportOnlyUnpriced, 2044)                                             \
    /* Spreadsheets: the export of the bill and the import of prices. */ \
    X(kIdSheetBill, 1150)                                                  \
    X(kIdHeadingKind, 1151)                                                \
    X(kIdHeadingChapter, 1152)                                             \
    X(kIdHeadingLongText, 1153)                                            \
    X(kIdImportRow, 1154)                                                  \
    X(kIdImportNotAPrice, 1155)                                            \
    X(kIdImportUnreadable, 1156)                                           \
    X(kIdImportProtected, 1157)                                            \
    X(kIdImportDamaged, 1158)                                              \
    X(kIdImportNoHeading, 1159)                                            \
    X(kIdImportTooLarge, 1160)                                             \
    X(kIdExportExtension, 1161)                                            \
    X(kIdExportFailed, 1162)                                               \
    X(kIdReasonNoPosition, 1163)                                           \
    X(kIdReasonNoLine, 1164)                                               \
    X(kIdReasonUnit, 1165)                                                 \
    X(kIdReasonPrices, 1166)                                               \
    X(kIdImportCounts, 1167)                                               \
    X(kIdImportSourceTender, 1168)                                         \
    /* Saving: another program is saving the same set. */                   \
    X(kIdSaveBusy, 1170)                                                   \
    /* An amount or total beyond what 64-bit cents hold. */                    \
    X(kIdAmountOverflow, 1180)                                                 \
    /* A command of the window that failed with an exception. */              \
    X(kIdCommandFailed, 1181)                                                  \
    X(kIdCommandOutOfMemory, 1182)                                             \
    /* The export refuses a read-only target and a bill too long for a sheet. */ \
    X(kIdExportReadOnly, 1190)                                             \
    X(kIdExportReplaceReadOnly, 1191)                                      \
    X(kIdExportTooManyRows, 1192)                                          \
    /* Cells of a workbook that hold no price, a sheet too large. */      \
    X(kIdImportBooleanCell, 1200)                                          \
    X(kIdImportDateCell, 1201)                                             \
    X(kIdImportSheetTooLarge, 1202)                                        \
    X(kIdImportAmbiguous, 1215)                                            \
    X(kIdReasonLinesTaken, 1216)                                           \
    /* The sheet of the bill: whether a line counts, the sum a filter      \
       keeps right. */                                                      \
    X(kIdHeadingCounted, 1500)                                             \
    X(kIdSheetCountsYes, 1501)                                             \
    X(kIdSheetCountsNo, 1502)                                              \
    X(kIdSheetShownTotal, 1503)                                            \
    /* The import: edits of the sheet it does not take, prices taken away. */ \
    X(kIdNoteQuantityChanged, 1504)                                        \
    X(kIdNotePriceEmptied, 1505)                                           \
    X(kIdImportWithoutPrice, 1506)                                         \
    X(kIdOutcomeClear, 1507)                                               \
    X(kIdCountClearOne, 1508)                                              \
    X(kIdCountClearMany, 1509)                                             \
    X(kIdCountNoteOne, 1510)                                               \
    X(kIdCountNoteMany, 1511)                                              \
    X(kIdImportClearEmptied, 1512)                                         \
    /* The import: a row without its hidden columns that fits no line, or \
       several. */                                                          \
    X(kIdReasonNoLineShown, 1513)                                          \
    X(kIdReasonSeveralLines, 1514)                                         \
    /* A workbook of a kind the import does not read. */                 \
    X(kIdImportNotXlsx, 1515)                                              \
    X(kIdImportNotSupported, 1516)                                         \
    /* The window: a tender that cannot be saved where it lies, Save As over \
       existing files, saving before a mail. */                                \
    X(kIdReadOnlyMark, 1230)                                                   \
    X(kIdSaveFailedOfferSaveAs, 1231)                                          \
    X(kIdSaveAsButton, 1232)                                                   \
    X(kIdSaveAsReplaces, 1233)                                                 \
    X(kIdMailSaveFirst, 1234)                                                  \
    /* The printed bill: page line, chapter and offer totals, and the     */ \
    /* legend of the marks, which the grid's tooltips show too.           */ \
    X(kIdPrintPageOf, 1270)                                                \
    X(kIdPrintChapterTotal, 1271)                                          \
    X(kIdPrintGrandTotal, 1272)                                            \
    X(kIdLegendQuantity, 1273)                                             \
    X(kIdLegendAmount, 1274)                                               \
    /* The table of the price import's preview and its counts.            */ \
    X(kIdImportOldPrice, 1275)                                             \
    X(kIdImportNewPrice, 1276)                                             \
    X(kIdImportOutcome, 1277)                                              \
    X(kIdOutcomePrice, 1278)                                               \
    X(kIdOutcomeChange, 1279)                                              \
    X(kIdOutcomeUnmatched, 1280)                                           \
    X(kIdOutcomeConflict, 1281)                                            \
    X(kIdOutcomeRounded, 1282)                                             \
    X(kIdCountNewOne, 1283)                                                \
    X(kIdCountNewMany, 1284)                                               \
    X(kIdCountChangedOne, 1285)                                            \
    X(kIdCountChangedMany, 1286)                                           \
    X(kIdCountUnmatched, 1287)                                             \
    X(kIdCountConflictOne, 1288)                                           \
    X(kIdCountConflictMany, 1289)                                          \
    X(kIdOriginalsChanged, 1290)                                           \
    X(kIdSaveFileFailed, 1291)                                              \
    X(kIdSaveElsewhere, 1292)                                               \
    X(kIdReasonReadOnlyFile, 1293)                                          \
    X(kIdReasonReadOnlyDisk, 1294)                                          \
    X(kIdReasonNoPermission, 1295)                                          \
    X(kIdReasonDiskFull, 1296)                                              \
    X(kIdReasonDeviceError, 1297)                                           \
    X(kIdReasonGone, 1298)                                                  \
    X(kIdReasonNotAFile, 1299)                                              \
    X(kIdReasonSystem, 1300)                                                \
    X(kIdReasonUnknown, 1301)                                               \
    X(kIdCliUnknownOption, 1302)                                            \
    X(kIdCliUnknownCommand, 1303)                                           \
    X(kIdCliMissing, 1304)                                                  \
    X(kIdCliBadArguments, 1305)                                             \
    X(kIdCliSeeHelp, 1306)                                                  \
    X(kIdCliOutputFailed, 1307)                                             \
    X(kIdCliExportExtension, 1308)                                          \
    X(kIdCliNotPacked, 1309)                                                \
    X(kIdCliCannotRead, 1310)                                               \
    X(kIdCliFileNo, 1311)                                                   \
    X(kIdCliPositions, 1312)                                                \
    X(kIdCliInfo, 1313)                                                     \
    X(kIdCliList, 1314)                                                     \
    X(kIdCliTotals, 1315)                                                   \
    X(kIdCliConditions, 1316)                                               \
    X(kIdCliPrice, 1317)                                                    \
    X(kIdCliExport, 1318)                                                   \
    X(kIdCliImport, 1319)                                                   \
    X(kIdCliPack, 1320)                                                     \
    X(kIdCliUnpack, 1321)                                                   \
    X(kIdCliOptionLang, 1322)                                               \
    X(kIdCliOptionJson, 1323)                                               \
    X(kIdCliOptionKeep, 1324)                                               \
    X(kIdCliOptionHelp, 1325)                                               \
    X(kIdCliOptionVersion, 1326)                                            \
    X(kIdCliNoSuchCommand, 1327)                                            \
    X(kIdCliBadValue, 1328)                                                 \
    X(kIdAppUsageWindow, 1329)                                              \
    X(kIdAppUsageScreenshot, 1330)                                          \
    X(kIdAppUsageBill, 1331)                                                \
    X(kIdAppUsageTotals, 1332)                                              \
    X(kIdAppUsageOffer, 1333)                                               \
    /* tessaro-cli: standard input and output, the price changes, the */    \
    /* conditions, packing, the labels of "info", the library location. */  \
    X(kIdCliStandardInput, 1334)                                            \
    X(kIdCliStandardOutputCsv, 1335)                                        \
    X(kIdPriceListBadOffset, 1336)                                          \
    X(kIdCliSetForm, 1337)                                                  \
    X(kIdPriceListNoOffset, 1338)                                           \
    X(kIdPriceListFields, 1339)                                             \
    X(kIdCliNoPosition, 1340)                                               \
    X(kIdCliNoQuantities, 1341)                                             \
    X(kIdCliNoLineAt, 1342)                                                 \
    X(kIdCliConditionForm, 1343)                                            \
    X(kIdCliNoCondition, 1344)                                              \
    X(kIdCliConditionAmbiguous, 1345)                                       \
    X(kIdCliNotPercent, 1346)                                               \
    X(kIdCliNotAmount, 1347)                                                \
    X(kIdCliPackOneFile, 1348)                                              \
    X(kIdCliPackOwnFile, 1349)                                              \
    X(kIdCliQuantityLines, 1350)                                            \
    X(kIdCliTextBlocks, 1351)                                               \
    X(kIdCliPricedLines, 1352)                                              \
    X(kIdCliUnpricedLines, 1353)                                            \
    X(kIdCliChapterTitles, 1354)                                            \
    X(kIdCliOglPslTitles, 1355)                                             \
    X(kIdCliVargVarTitles, 1356)                                            \
    X(kIdCliEkgTitles, 1357)                                                \
    X(kIdCliEtTitles, 1358)                                                 \
    X(kIdCliChapterYears, 1359)                                             \
    X(kIdCliChapterTexts, 1360)                                             \
    X(kIdCliSelectedVariants, 1361)                                         \
    X(kIdCliCatalogueLabel, 1362)                                           \
    X(kIdCliHierarchyColumns, 1363)                                         \
    X(kIdCliColumnChapter, 1364)                                            \
    X(kIdCsvOpenQuote, 1365)                                                \
    X(kIdLocationSettings, 1366)                                            \
    X(kIdLocationNoDatabase, 1367)                                          \
    X(kIdLocationPassword, 1368)                                            \
    X(kIdLocationEscape, 1369)                                              \
    X(kIdLocationBracket, 1370)                                             \
    X(kIdLocationAfterAddress, 1371)                                        \
    X(kIdLocationPort, 1372)                                                \
    X(kIdLocationNoFile, 1373)                                              \
    X(kIdLocationUnknown, 1374)                                             \
    X(kIdLibrarySchemaNewer, 1376)                                          \
    X(kIdLibraryNoDataFolder, 1377)                                         \
    /* The price library in a build without PostgreSQL's client. */         \
    X(kIdLibraryNoPostgres, 1700)                                           \
    /* The price library: unreachable, where a suggestion comes from. */       \
    X(kIdLibraryUnreachable, 1800)                                             \
    X(kIdLibrarySourceLatest, 1801)                                            \
    X(kIdLibrarySourceMedian, 1802)                                            \
    X(kIdLibraryUplift, 1803)                                                  \
    X(kIdLibrarySpread, 1804)                                                  \
    X(kIdLibraryNoEntry, 1805)                                                 \
    X(kIdLibraryOtherUnit, 1806)                                               \
    X(kIdLibraryTooLarge, 1807)                                                \
    X(kIdLibrarySourceName, 1808)                                              \
    /* Its tooltip on a price, a recorded tender, the step of suggestions. */  \
    X(kIdLibraryTipOne, 1810)                                                  \
    X(kIdLibraryTipMany, 1811)                                                 \
    X(kIdLibraryRecorded, 1812)                                                \
    X(kIdStepLibrary, 1813)                                                    \
    /* The suggestion options and the library's settings. */                   \
    X(kIdLibrarySuggestTitle, 1820)                                            \
    X(kIdLibraryLatest, 1821)                                                  \
    X(kIdLibraryMedian, 1822)                                                  \
    X(kIdLibraryUpliftLabel, 1823)                                             \
    X(kIdLibraryRoundFive, 1824)                                               \
    X(kIdLibrarySettingsTitle, 1830)                                           \
    X(kIdLibraryDesk, 1831)                                                    \
    X(kIdLibraryFile, 1832)                                                    \
    X(kIdLibraryTeam, 1833)                                                    \
    X(kIdLibraryHost, 1834)                                                    \
    X(kIdLibraryPort, 1835)                                                    \
    X(kIdLibraryDatabase, 1836)                                                \
    X(kIdLibraryUser, 1837)                                                    \
    X(kIdLibraryPasswordNote, 1838)                                            \
    X(kIdLibraryNotUplift, 1839)                                               \
    /* The tool's listing of the library. */                                   \
    X(kIdLibraryStatsWhere, 1850)                                              \
    X(kIdLibraryStatsTenders, 1851)                                            \
    X(kIdLibraryStatsLines, 1852)                                              \
    X(kIdLibraryStatsPositions, 1853)                                          \
    X(kIdLibraryStatsPeriod, 1854)                                             \
    X(kIdLibraryStatsSchema, 1855)                                             \
    X(kIdLibraryNoEntries, 1856)                                               \
    /* A file of the set missing, said where no dialog can bring it. */       \
    X(kIdFileNotFound, 1900)                                                   \
    /* The names of the steps of the undo stack. */                            \
    X(kIdStepPrice, 2040)                                                      \
    X(kIdStepPaste, 2041)                                                      \
    X(kIdStepImport, 2045)                                                     \
    /* File dialog filters: all tenders, file n of a set, hierarchy file. */   \
    X(kIdOpenFilter, 1047)                                                     \
    X(kIdSetFileFilter, 1048)                                                  \
    X(kIdHierarchyFilter, 1049)                                                \
    /* Labels of a packed file's description and of the tool's listing. */     \
    X(kIdLabelProjectId, 1041)                                                 \
    X(kIdLabelProjectName, 1042)                                               \
    X(kIdLabelDocumentId, 1043)                                                \
    X(kIdLabelSiaVersion, 1044)                                                \
                                                                               \
    /* The offer: its conditions, its sum, the offer file, the sender. */      \
    X(kIdOfferFileDamaged, 1400)                                               \
    X(kIdOfferFileNotWritten, 1401)                                            \
    X(kIdConditionNotInRecord, 1402)                                           \
    X(kIdOfferGross, 1410)                                                     \
    X(kIdOfferSubtotal, 1411)                                                  \
    X(kIdOfferBeforeSkonto, 1412)                                              \
    X(kIdOfferNet, 1413)                                                       \
    X(kIdOfferRounding, 1414)                                                  \
    X(kIdOfferSumInclVat, 1415)                                                \
    X(kIdOfferSumExclVat, 1416)                                                \
    X(kIdOfferStatusInclVat, 1417)                                             \
    X(kIdOfferStatusExclVat, 1418)                                             \
    X(kIdRoleDiscount, 1420)                                                   \
    X(kIdRoleDeduction, 1421)                                                  \
    X(kIdRoleCashDiscount, 1422)                                               \
    X(kIdRoleVat, 1423)                                                        \
    X(kIdFormPercent, 1424)                                                    \
    X(kIdFormLumpSum, 1425)                                                    \
    X(kIdConditionsTitle, 1430)                                                \
    X(kIdConditionsColumnText, 1431)                                           \
    X(kIdConditionsColumnForm, 1432)                                           \
    X(kIdConditionsColumnValue, 1433)                                          \
    X(kIdConditionsAdd, 1435)                                                  \
    X(kIdConditionsRemove, 1436)                                               \
    X(kIdConditionsRound, 1437)                                                \
    X(kIdVatNotStandard, 1438)                                                 \
    X(kIdVatStandard, 1439)                                                    \
    X(kIdVatMissing, 1440)                                                     \
    X(kIdVatSet, 1441)                                                         \
    X(kIdVatAdd, 1442)                                                         \
    X(kIdNotAPercent, 1443)                                                    \
    X(kIdNotAnAmount, 1444)                                                    \
    X(kIdStepConditions, 1445)                                                 \
    X(kIdSenderTitle, 1450)                                                    \
    X(kIdSenderFirm, 1451)                                                     \
    X(kIdSenderAddress, 1452)                                                  \
    X(kIdSenderPhone, 1453)                                                    \
    X(kIdSenderContact, 1454)                                                  \
    X(kIdSenderEmail, 1455)                                                    \
    X(kIdSenderToEndRecord, 1456)                                              \
    X(kIdOfferTitle, 1460)                                                     \
    X(kIdOfferProject, 1461)                                                   \
    X(kIdOfferProjectId, 1462)                                                 \
    X(kIdOfferDate, 1463)                                                      \
    X(kIdOfferValidity, 1464)                                                  \
    X(kIdOfferSignature, 1465)                                                 \
    X(kIdOfferPhone, 1466)                                                     \
    X(kIdOfferContact, 1467)                                                   \
    X(kIdOfferSumHeading, 1468)                                                \
                                                                               \
    /* Sending by e-mail. */                                                   \
    X(kIdNoMailProgram, 1038)                                                  \
    X(kIdNotSaved, 1040)                                                       \
    X(kIdMailAttachByHand, 1600)                                               \
                                                                               \
    /* The command-line tool. */                                               \
    X(kIdLoadFailed, 1100)                                                     \
    X(kIdUsage, 1101)                                                          \
                                                                               \
    /* Column headings of the position grid and the totals. */                 \
    X(kIdHeadingDesignation, 1050)                                             \
    X(kIdHeadingAmount, 1051)                                                  \
    X(kIdHeadingPosition, 1052)                                                \
    X(kIdHeadingPrice, 1053)                                                   \
    X(kIdHeadingUnit, 1054)                                                    \
    X(kIdHeadingQuantity, 1063)                                                \
    /* Labels of the hierarchy columns. */                                     \
    X(kIdHierarchyOgl, 1055)                                                   \
    X(kIdHierarchyPsl, 1056)                                                   \
    X(kIdHierarchyVarg, 1057)                                                  \
    X(kIdHierarchyVar, 1058)                                                   \
    X(kIdHierarchyLnr, 1059)                                                   \
    X(kIdHierarchyEkg, 1060)                                                   \
    X(kIdHierarchyEt, 1061)                                                    \
    /* Tooltips: the chapter of a position, the kind of a quantity line. */    \
    X(kIdChapterTip, 1062)                                                     \
    X(kIdQuantityKindA, 1014)                                                  \
    X(kIdQuantityKindB, 1015)                                                  \
    X(kIdQuantityKindC, 1016)                                                  \
    X(kIdQuantityKindJ, 1017)                                                  \
    X(kIdQuantityKindK, 1018)                                                  \
    X(kIdQuantityKindL, 1019)                                                  \
    X(kIdQuantityKindQ, 1020)                                                  \
    X(kIdQuantityKindR, 1021)                                                  \
    X(kIdQuantityKindS, 1022)                                                  \
    X(kIdQuantityKindW, 1023)                                                  \
    /* Items of the grid's context menu. */                                    \
    X(kIdPopupFullText, 1005)                                                  \
    X(kIdPopupShortText, 1006)                                                 \
    X(kIdPopupSearchTitle, 1007)                                               \
    X(kIdPopupUnitColumn, 1008)                                                \
    X(kIdPopupQuantityLines, 1009)                                             \
    X(kIdPopupHierarchy, 1010)                                                 \
    X(kIdPopupGreyInput, 1011)                                                 \
    X(kIdPopup60CharText, 1030)                                                \
                                                                               \
    /* Printing: failures, the page header of the bill, the progress. */       \
    X(kIdPrinterNotStarted, 1024)                                              \
    X(kIdPageNotStarted, 1025)                                                 \
    X(kIdPageHeaderOffer, 1045)                                                \
    X(kIdPageHeaderPage, 1046)                                                 \
    X(kIdPrintingPage, 2027)                                                   \
    X(kIdPrintingCancel, 2028)                                                 \
    /* The progress window of long work: reading, saving, the rows. */         \
    X(kIdProgressReading, 2029)                                                \
    X(kIdProgressSaving, 2030)                                                 \
    X(kIdProgressRows, 2031)                                                   \
    /* The totals dialog. */                                                   \
    X(kIdTotalsTitle, 2010)                                                    \
    X(kIdTotalsClose, 2011)                                                    \
    X(kIdTotalsPrint, 2012)                                                    \
    X(kIdGrandTotal, 2013)                                                     \
    /* The print preview. */                                                   \
    X(kIdPreviewPrint, 2020)                                                   \
    X(kIdPreviewNextPage, 2021)                                                \
    X(kIdPreviewPreviousPage, 2022)                                            \
    X(kIdPreviewZoomIn, 2023)                                                  \
    X(kIdPreviewZoomOut, 2024)                                                 \
    X(kIdPreviewClose, 2025)                                                   \
    X(kIdPreviewPageOf, 2026)                                                  \
    /* The find bar: its labels, "3 von 17", no hits, an unknown number. */    \
    X(kIdFindLabel, 2050)                                                      \
    X(kIdGoToLabel, 2051)                                                      \
    X(kIdFindHitOf, 2052)                                                      \
    X(kIdFindNoHits, 2053)                                                     \
    X(kIdGoToUnknown, 2054)                                                    \
    X(kIdFindClose, 2055)
// clang-format on

namespace tessaro {

#define TESSARO_DEFINE_TEXT_ID(name, id) inline constexpr int name = id;
TESSARO_TEXT_IDS(TESSARO_DEFINE_TEXT_ID)
#undef TESSARO_DEFINE_TEXT_ID

#define TESSARO_LIST_TEXT_ID(name, id) name,
inline constexpr int kTextIds[] = {TESSARO_TEXT_IDS(TESSARO_LIST_TEXT_ID)};
#undef TESSARO_LIST_TEXT_ID

namespace cmd {

// Menus, accelerators and toolbar.
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileMru = 57616; // placeholder of the recent-file list
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

// The program's own commands. 32777 is not used.
inline constexpr int kViewFullText = 32774;
inline constexpr int kViewShortText = 32775;
inline constexpr int kViewSearchTitle = 32776;
inline constexpr int kViewQuantityLines = 32778;
inline constexpr int kViewUnitColumn = 32779; // the only menu item without a prompt
inline constexpr int kViewHierarchy = 32780;
inline constexpr int kShowTotals = 32781;
inline constexpr int kView60CharText = 32782;
inline constexpr int kOpenHierarchyFile = 32783;
inline constexpr int kChangeFont = 32784;
inline constexpr int kViewGreyInput = 32785;
inline constexpr int kSendMail = 32786;
inline constexpr int kNextUnpriced = 32789;
inline constexpr int kPreviousUnpriced = 32790;
inline constexpr int kFileExport = 32793;
inline constexpr int kFileImportPrices = 32794;
inline constexpr int kEditFind = 32787;
inline constexpr int kEditGoTo = 32788;
inline constexpr int kEditFindNext = 32791;
inline constexpr int kEditFindPrevious = 32792;
// The offer: its conditions, its sender and its printout. Their prompts
// share the ids, in the program's own range of texts.
inline constexpr int kEditConditions = 1490;
inline constexpr int kSender = 1491;
inline constexpr int kFilePrintOffer = 1492;
// The price library's commands. Their ids lie in the range of the library's
// texts, so that each prompt stands under its command's id there.
inline constexpr int kLibraryRecord = 1890;
inline constexpr int kLibrarySuggest = 1891;
inline constexpr int kLibrarySettings = 1892;

// Items of the grid's context menu; the grid hands each on as the view
// command of the same name.
inline constexpr int kPopupFullText = 4000;
inline constexpr int kPopupShortText = 4001;
inline constexpr int kPopupSearchTitle = 4002;
inline constexpr int kPopupUnitColumn = 4003;
inline constexpr int kPopupQuantityLines = 4004;
inline constexpr int kPopupHierarchy = 4005;
inline constexpr int kPopup60CharText = 4006;
inline constexpr int kPopupGreyInput = 4007;

} // namespace cmd

} // namespace tessaro
