/*
 * Gives each right a fixed number in the namespace Right, and declares the list that pairs numbers
 * with names and a lookup from number to name. Code tests a right by its constant, while the list
 * supplies the text shown for it. The two are joined by the number alone.
 */
#pragma once
// The program's catalogue of rights: every right number an action or window tests, with its
// name. Written to the rights table when an administrator assigns rights.

#include <QString>
#include <QVector>

// Every right number the program tests, named once; the catalogue below gives each its text.
// Windows guard their actions with these and operations check them through
// TMyDataModule::RequireRight.
namespace Right {
// The numbers ascend without duplicates, but with gaps, and are written to the rights table. An
// existing number must therefore keep its meaning: renumbering a constant would leave the stored
// assignments pointing at the old value. There are 123 constants, the count stated at
// QuanXianMuLu(), so a new right needs a constant here, an entry in the list and a new count
// there.
constexpr int Catalogue = 10010;
constexpr int Operators = 10020;
constexpr int Departments = 10030;
constexpr int PrintTemplates = 10040;
constexpr int Backup = 10050;
constexpr int BusinessRules = 10060;
constexpr int StockClear = 10061;
constexpr int TvDisplay = 10070;
constexpr int DeviceBridge = 10071;
constexpr int ExcelExport = 10080;
constexpr int SqlExport = 10081;
constexpr int UniversalQuery = 10082;
constexpr int HerbalMachineTransfer = 10083;
constexpr int DatabaseConsole = 10084;
constexpr int Receipt = 10310;
constexpr int ReceiptCancel = 10311;
constexpr int ReceiptCorrection = 10312;
constexpr int ReceiptLinesQuery = 10313;
constexpr int ReceiptSummary = 10314;
constexpr int ReceiptCorrectionQuery = 10315;
constexpr int TraceCodeQuery = 10316;
constexpr int Issue = 10330;
constexpr int IssueCancel = 10331;
constexpr int IssueLinesQuery = 10332;
constexpr int IssueSummary = 10333;
constexpr int CancelledIssueQuery = 10334;
constexpr int ScanDispense = 10335;
constexpr int Suppliers = 10350;
constexpr int DiseaseCodes = 10363;
constexpr int StockQuery = 10370;
constexpr int StockMovementQuery = 10371;
// 10372, 10617 and 10901 are three different numbers with similar names, so a test of one does not
// cover the other two.
constexpr int StockShowPurchasePrice = 10372;
constexpr int ItemMovementQuery = 10373;
constexpr int DrugMaintenance = 10380;
constexpr int DrugMaintenanceQuery = 10390;
constexpr int StockTake = 10400;
constexpr int StockTakeQuery = 10410;
constexpr int StockTakeMaintenance = 10420;
constexpr int ExpiryReminder = 10430;
constexpr int LowStockReminder = 10440;
constexpr int PurchasePlan = 10450;
// This group starts at 10509, just below the round number, and skips 10529. Test the single
// constants rather than a range such as 10510 to 10532, which would miss this one.
constexpr int InsuranceSignIn = 10509;
constexpr int InsuranceCodeMatching = 10510;
constexpr int InsuranceSettings = 10511;
constexpr int InsuranceCatalogueDownload = 10512;
constexpr int InsuranceCatalogueQuery = 10513;
constexpr int InsuranceSettlementReversal = 10514;
constexpr int InsuranceInterruptedReversal = 10515;
constexpr int InsuranceReconciliation = 10516;
constexpr int InsuranceSettlementQuery = 10517;
constexpr int InsuranceEntitlementCheck = 10518;
constexpr int InsuranceInstitutionInfo = 10519;
constexpr int InsuranceChronicDrugQuery = 10520;
constexpr int InsuranceChronicFilingQuery = 10521;
constexpr int InsuranceClearingMaintenance = 10522;
constexpr int InsuranceInventoryUpload = 10523;
constexpr int InsuranceInventoryPendingQuery = 10524;
constexpr int InsuranceSettlement = 10525;
constexpr int InsurancePersonSiteQuery = 10526;
constexpr int InsuranceInventoryHistoryQuery = 10527;
constexpr int InsuranceSettlementLinesQuery = 10528;
constexpr int InsuranceCallLogQuery = 10530;
constexpr int InsuranceRepayment = 10531;
constexpr int InsuranceTraceCodeQuery = 10532;
// As with 10509, this number lies below the round start of its group, 10610.
constexpr int ChargeCorrection = 10609;
constexpr int Charging = 10610;
constexpr int ChargeCancel = 10611;
constexpr int ChargeQuery = 10612;
constexpr int ChargeAdjustPrice = 10613;
constexpr int ChargeMemberPrice = 10614;
constexpr int CancelledChargeQuery = 10615;
constexpr int ChargeCorrectionQuery = 10616;
constexpr int ChargeShowPurchasePrice = 10617;
constexpr int SalePriceChange = 10630;
constexpr int SalePriceChangeQuery = 10631;
constexpr int SpecialPrices = 10632;
constexpr int Prepayment = 10640;
constexpr int ArrearsRepayment = 10650;
constexpr int ArrearsWriteOff = 10660;
constexpr int Members = 10670;
constexpr int Journal = 10680;
constexpr int JournalSummary = 10690;
constexpr int Registration = 10810;
constexpr int TicketManagement = 10820;
constexpr int AcceptTicket = 10830;
constexpr int AcceptedTicketQuery = 10831;
constexpr int FollowUpPlanning = 10840;
constexpr int FollowUpExecution = 10850;
constexpr int LogWriting = 10870;
constexpr int LogSigning = 10871;
constexpr int LogUnsigning = 10872;
// Own and other records have separate numbers for logs (10880, 10890), orders (10920, 10930),
// attachments (10950, 10960) and measurements (10980, 10990). The code that deletes has to find
// out whose record it is before it can choose the constant to test.
constexpr int OwnLogDelete = 10880;
constexpr int OtherLogDelete = 10890;
constexpr int LogQuery = 10891;
constexpr int DeletedLogQuery = 10892;
constexpr int OrderWriting = 10900;
constexpr int OrderShowPurchasePrice = 10901;
constexpr int OrderAdjustPrice = 10910;
constexpr int OrderMemberPrice = 10911;
constexpr int OwnOrderDelete = 10920;
constexpr int OtherOrderDelete = 10930;
// Neighbouring numbers need not belong together: 10931 follows the deletion right 10930 but names
// a print right.
constexpr int InfusionSheetPrint = 10931;
constexpr int OrderQuery = 10932;
constexpr int TreatmentSheetPrint = 10933;
constexpr int CancelledOrderQuery = 10934;
constexpr int ExaminationSheetPrint = 10935;
constexpr int AttachmentImport = 10940;
constexpr int OwnAttachmentDelete = 10950;
constexpr int OtherAttachmentDelete = 10960;
constexpr int HealthMeasurement = 10970;
constexpr int OwnMeasurementDelete = 10980;
constexpr int OtherMeasurementDelete = 10990;
constexpr int SealPatientFile = 11000;
constexpr int PatientQuery = 11010;
constexpr int FamilyFileQuery = 11020;
constexpr int DamagedSupplies = 12010;
constexpr int Sterilisation = 12020;
constexpr int MedicalCertificates = 12030;
constexpr int DrugReactionReport = 12040;
constexpr int InfectiousDiseaseCard = 12050;
constexpr int RoomTemperature = 12060;
constexpr int AiSettings = 13010;
constexpr int AiAssistant = 13020;
} // namespace Right

// One entry of the catalogue, a right number with its display name.
struct TQuanXianMuLuXiang {
    // Holds the value of one of the constants in Right; they are plain int, so they compare with
    // it without a cast.
    int QUANXIANSN;
    QString QUANXIANMINGCHENG;
};

// In catalogue order (123 rights).
const QVector<TQuanXianMuLuXiang> &QuanXianMuLu();
// The name of a right number, empty when the catalogue has no such number.
QString QuanXianMingCheng(int quanxiansn);
