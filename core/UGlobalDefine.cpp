/*
 * Resets the value blocks passed between windows and holds the one shared parameter mailbox.
 */
#include "UGlobalDefine.h"

void TzqkParam::EmptyValue()
{
    for (TValue *v : {&val1, &val2, &val3, &val4, &val5, &val6, &val7, &val8})
        *v = TValue();
}

void TPatientData::EmptyAllValues()
{
    *this = TPatientData();
}

TzqkParam &GlobalZqkParam()
{
    static TzqkParam mailbox;
    return mailbox;
}
