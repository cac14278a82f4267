#pragma once

#include <QtGlobal>

// Whole-cent arithmetic for everything that decides what amount is shown.
namespace hc::money {

// Yuan to cents, rounded half away from zero; a non-finite amount counts as 0 cents.
qint64 toCents(double yuan);
double toYuan(qint64 cents);
// Coefficient in ten-thousandths, rounded half away from zero; 1 is 10000.
qint64 toBasisPoints(double coefficient);
// The mark-up of an amount by a coefficient, rounded half up to the cent:
// ⌊(cents × (basisPoints − 10000) + 5000) ÷ 10000⌋, a true floor also below zero.
qint64 markupCents(qint64 cents, qint64 basisPoints);

} // namespace hc::money
