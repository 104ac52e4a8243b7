// Every test page of the main dialog.
#pragma once
#include "SubDlgBarcode.h"
#include "SubDlgBase.h"
#include "SubDlgExpert.h"
#include "SubDlgIC.h"
#include "SubDlgMacro.h"
#include "SubDlgPrint.h"
#include "SubDlgRF.h"
#include "TravikIds.h"
