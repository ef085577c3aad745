#pragma once

#include <QByteArray>

/// The refusals that the count holds of an account in all, each service's since its own last acceptance, at most
/// four, as its file keeps them once this process's verdicts are in it; log-ins without a verdict are not among them.
int RefusalsOf(const QByteArray& account);
