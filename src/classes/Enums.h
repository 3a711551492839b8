#pragma once

// Codes shared by the structure model, the request engine, the windows and the network side.
// The values are stored in structure files and bases and travel in requests: never renumber.

namespace Enums {

// Kind of an object field; the same codes name form fields, property pages and icons.
// No other code is a field kind.
enum FormFieldType {
    FFT_String = 1,
    FFT_Number = 2,
    FFT_Date = 3,
    FFT_Time = 5,
    FFT_Switch = 8,
    FFT_Composite = 9,
    FFT_Object = 10,
    FFT_Label = 20,
    FFT_Combination = 21,
    FFT_File = 22,
    FFT_Paint = 23,
    FFT_Calculation = 24,
    FFT_Period = 25,
    FFT_LinkToField = 26,
    FFT_Reminder = 27
};

enum FormType {
    FT_Link = 1,
    FT_Result = 2,
    FT_Balance = 3
};

// Type of an object: a plain list of records, or an equal-link object whose two in-link
// Object fields join the records of two other objects.
enum ObjectType {
    OT_List = 1,
    OT_EqualLink = 2
};

// Kind of an office template, told by its file suffix.
enum TemplateType {
    TT_None = -1,
    TT_Word = 1,
    TT_Excel = 2,
    TT_Writer = 3,
    TT_Calc = 4
};

enum ProjectType {
    PT_None = -1,
    PT_Local = 1,
    PT_Shared = 2,
    PT_Remote = 3
};

enum NetState {
    NS_Disconnected = 0,
    NS_Connected = 1
};

// Record buttons of a form's list; any other code hides its button.
enum FormButton {
    FB_Create = 1,
    FB_Edit = 3,
    FB_Delete = 4
};

// How a link form's child object is tied to the form's object.
enum ChildRelation {
    CR_Subordinate = 1,
    CR_Equal = 2
};

enum StringSubtype {
    SS_String = 1,
    SS_Text = 2,
    SS_Email = 3,
    SS_WebLink = 4,
    SS_FolderLink = 5,
    SS_Password = 6,
    SS_Map = 7,
    SS_Tags = 8,
    SS_FileLink = 9,
    SS_Phone = 10
};

// How a Number field finds the value of a new record.
enum NumberInitialMode {
    NIM_Value = 0,
    NIM_MaxPlusOne = 1,
    NIM_Last = 2
};

enum PeriodFormat {
    PF_YearsMonthsDays = 1,
    PF_Years = 2,
    PF_Days = 3,
    PF_YearsMonths = 4
};

// Where an object field shows: list column and tab, its tab only, nowhere (any other value).
enum DisplayMode {
    DM_ListAndTab = 1,
    DM_Tab = 2,
    DM_Hidden = 3
};

enum TimeView {
    TV_Value = 0,
    TV_String = 1,
    TV_Interval = 2,
    TV_List = 3
};

// Filter control of a form field: none, visible, or hidden but still applying its initial condition.
enum FilterMode {
    FM_None = 0,
    FM_Visible = 1,
    FM_Hidden = 2
};

// Operator of an initial number condition of a form filter.
enum ConditionOperator {
    CO_None = -1,
    CO_Greater = 1,
    CO_GreaterEqual = 2,
    CO_Less = 3,
    CO_LessEqual = 4,
    CO_Equal = 5,
    CO_NotEqual = 6
};

// What a result form computes: plain totals, values on a date, values for a period.
enum ResultKind {
    RK_Total = 1,
    RK_ForDate = 2,
    RK_ForPeriod = 3
};

// Total of a result-form column: none, a total at the bottom, an additional row.
enum TotalMode {
    TM_None = 0,
    TM_Bottom = 1,
    TM_AdditionalRow = 2
};

// Date condition of a result field computed for a date.
enum DateCondition {
    DC_All = 1,
    DC_Less = 2,
    DC_LessEqual = 3,
    DC_Greater = 4,
    DC_GreaterEqual = 5
};

// Part of the period a result field computed for a period takes.
enum PeriodMode {
    PM_BeforeStart = 1,
    PM_UpToEnd = 2,
    PM_WithinPeriod = 3
};

// Request and answer codes. The network packet carries a code in one signed byte, so every code
// in use lies between -128 and 127; negative codes are error answers.
enum RCode : int {
    RC_Err_Request = -117,
    RC_Err_RecalcSums = -116,
    RC_Err_CSVExport = -115,
    RC_Err_OfficeExport = -112,
    RC_Err_ImportData = -107,
    RC_Err_DeleteRecord = -106,
    RC_Err_ConnectionLimit = -102,
    RC_Err_UserAccess = -101,
    RC_Err_Auth = -100,
    RC_ServerInfo = 1,
    RC_Login = 2,
    RC_ServerMessage = 3,
    RC_ReadList = 4,
    RC_ReadSelect = 5,
    RC_ReadModal = 6,
    RC_FilterData = 8,
    RC_Add_Copy = 9,
    RC_Edit = 10,
    RC_Del = 11,
    RC_Resources = 12,
    RC_ImportCSV = 13,
    RC_ExportCSV = 14,
    RC_ExportOfficeCard = 15,
    RC_ExportOfficeList = 16,
    RC_ExportOfficeChildList = 17,
    RC_ExportOfficeFilters = 18,
    RC_TemplatesList = 19,
    RC_GetTemplate = 20,
    RC_LockRecord = 21,
    RC_UnlockRecord = 22,
    RC_Notify = 23,
    RC_DelSublistRecord = 24,
    RC_RecalcSums = 26,
    RC_ReadResult = 27,
    RC_ReadResultPostCond = 28,
    RC_ExportOfficeListResult = 29,
    RC_FilterTags = 30,
    RC_ExportOfficeListResultPostCond = 33,
    RC_ChatSend = 35,
    RC_ChatMessages = 36,
    RC_ChatUsers = 37,
    RC_ChatNewMessage = 38,
    RC_LookForServer = 102,
    RC_Disconnect = 103,
    RC_ManagerToClient = 105,
    RC_ClientToManager = 106,
    RC_Heartbit = 107,
    RC_HeartbitRequest = 109
};

// Sub-code of a server message (code 3).
enum ServerMessageCode {
    RC_ServerMessage_Disconnect = 10
};

// What a record dialog asks for in one sub-request of RC_ReadModal (part 2).
enum RSubCode : int {
    RSC_RecordValues = 1,
    RSC_NextNumber = 2,
    RSC_EditorValue = 3,
    RSC_HiddenValues = 4,
    RSC_LinkLookup = 5,
    RSC_DistinctValues = 6,
    RSC_Unique = 7,
    RSC_LinkedValues = 8,
    RSC_LinkFieldValues = 9,
    RSC_LinkText = 12,
    RSC_MainRecordText = 13,
    RSC_ServerNumbers = 14
};

} // namespace Enums

namespace Enums2 {

// Result of a Calculation field.
enum CalcResultType {
    CRT_Number = 1,
    CRT_Date = 2
};

// How a remote project's server is reached.
enum ConnType {
    CT_LanOnly = 0,
    CT_LanThenMiddler = 1
};

} // namespace Enums2
