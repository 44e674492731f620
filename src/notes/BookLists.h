// The Bible book lists: OTBooks, NTBooks (maintenance lists), UpdOTbooks,
// UPDNTBooks (their forms) and OTBookLookup, NTBookLookup (lookups called by
// the forms that take a book name). Both testaments are built the same way;
// they differ in order (the Old Testament lists in storage order with no
// locator, the New by record number with the record number as locator) and
// in a few sizes and alignments. The configurations are plain values, so a
// test or another screen can read them.
#pragma once

#include "shell/windows/FormConfig.h"
#include "shell/windows/ListConfig.h"

namespace vs::notes {

ListConfig otBooksConfig();
ListConfig ntBooksConfig();
ListConfig otBookLookupConfig();
ListConfig ntBookLookupConfig();
FormConfig updOTbooksConfig();
FormConfig updNTBooksConfig();

// Defines the six procedures in the starter's table.
void registerBookLists();

}  // namespace vs::notes
