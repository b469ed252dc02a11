#pragma once
// Writes of the business rules window that only it makes, beside the rules row's operations of
// UMainDataModule.h.

#include "core/UmyUserSecurityData.h"

#include <QByteArray>

class TMyDataModule;

// The four pictures the clinic prints on its documents, in the window's order.
enum class TRulesPicture { Service = 0, WeChatPay, Alipay, OtherPay };

// Stores one picture's bytes as given (null or empty clears it); needs the business rules
// right of `usd`. False with LastErrorText() on a refusal or a database error.
bool SaveRulesPicture(TMyDataModule &dm, const TmyUserSecurityData &usd, TRulesPicture which,
                               const QByteArray *picture);
