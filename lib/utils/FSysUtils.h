#pragma once
// The utility routines of the component library in one include: rounding,
// numbers, amounts in words, dates, texts, bookmark texts and accents.

#include "lib/utils/Accents.h"
#include "lib/utils/AmountWords.h"
#include "lib/utils/BookmarkText.h"
#include "lib/utils/CzechLocale.h"
#include "lib/utils/DateUtils.h"
#include "lib/utils/FilterTexts.h"
#include "lib/utils/NumberUtils.h"
#include "lib/utils/Rounding.h"
#include "lib/utils/TextUtils.h"
#include "lib/utils/UtilsErrors.h"
