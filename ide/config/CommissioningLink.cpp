/*
 * Holds the abstract link's destructor, defined out of line.
 */
#include "CommissioningLink.h"

CommissioningLink::~CommissioningLink() = default;
