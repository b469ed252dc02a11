#pragma once
// The one search over the patient master file that every patient lookup uses: the chooser's
// first list, its "contains" search and its card scan. Rows carry the chooser's columns
// (AAC001, AAC002, AAC003, XB, CSRQ, LXDZ_TXDZ, ISLOCKED, JSM, BM1, BM2, CARD_HYK, LXDH,
// ZUIJINJIUZHENSHIJIAN, JIANKANGWENTI, HUIYUANZHUANGTAI) and always come sorted by name, then number; a
// capped list is cut in that order, never an arbitrary subset.
//
// "Contains" looks into AAC002, AAC003, CARD_SBK, CARD_HYK, BM1, BM2, LXDH and, without regard
// to case, JSM. Over hundreds of thousands of patients it joins three lists cut in list order:
// names starting with the text (name index), search codes starting with it (name-ordered
// search-code indexes) and the patients of the search-term table G_JCXXB_JSC (every other
// place, kept by triggers of the database). A text of up to four characters reads the terms
// starting with it in list order and stops after a page; a longer one takes the few terms
// starting with it, or, when they run into thousands, the terms of its first four characters in
// list order, each checked against the patient's columns.

#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QString>

class TMyDataModule;

class PatientSearch {
public:
    static constexpr int kRecentRows = 100; // first list: the most recently seen patients
    static constexpr int kPageRows = 200;   // cap of a contains search

    explicit PatientSearch(TMyDataModule &dm) : m_dm(dm) {}

    // The kRecentRows patients seen last, shown by name. With withSealed false no sealed
    // patient is listed (the same holds for every search below).
    fb::DataSet recent(bool withSealed);
    // The `rows` patients seen last, the most recent first (never seen: last).
    fb::DataSet lastSeen(bool withSealed, int rows);
    // Patients any searched column of which contains `text` (used as given: the search box
    // trims and cleans what was typed), the first `cap`
    // by name; an empty text lists the first `cap` patients by name. Throws on database errors.
    fb::DataSet contains(const QString &text, bool withSealed, int cap = kPageRows);
    // Patients whose member card (CARD_HYK) or own code (BM1) equals `code`, all of them (none
    // for an empty code).
    fb::DataSet scan(const QString &code, bool withSealed);

    // The same rows as contains(), by the plain LIKE query over every patient row. Slow over a
    // big file; kept as the meaning contains() must keep, for checks and measurements.
    fb::DataSet plainContains(const QString &text, bool withSealed, int cap = kPageRows);

    // The "contains" condition for lists that select their own columns from a patient row
    // aliased P (the sealed archives, the members): "TRUE" for an empty text, "FALSE" for a text
    // longer than any searched column, else the condition over the columns above (LXDH only
    // withPhone) with the text put into `params` as :T.
    static QString containsCondition(const QString &text, bool withPhone, fb::Params &params);
    // `rows` with the text field NIANLING: the age of each row's birth date CSRQ (empty without).
    static fb::DataSet withAgeColumn(fb::DataSet rows);

    // Which way the latest contains() went (Terms: the terms starting with the text, sorted;
    // Grams: the terms of its first characters in list order), and up to how many term rows a
    // text longer than four characters is sorted (checks and measurements drive both ways with it).
    enum class Path { None, Terms, Grams };
    Path lastPath() const { return m_lastPath; }
    static constexpr int kTermPathLimit = 3000;
    void setTermPathLimit(int limit) { m_termPathLimit = limit; }

private:
    // The select of (AAC003, AAC001) of the first `cap` patients by name, number having a term
    // whose first `length` characters are `gram` (the search code's in upper case too); with
    // `check` only those whose columns contain `text`.
    QString termsInListOrder(const QString &gram, int length, bool caseMatters, bool withSealed, bool check, int cap,
                             const QString &text = QString());

    TMyDataModule &m_dm;
    Path m_lastPath = Path::None;
    int m_termPathLimit = kTermPathLimit;
};
