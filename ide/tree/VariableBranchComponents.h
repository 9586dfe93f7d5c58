// The variable branches of the programming tree, for the places that use them all.
#pragma once

#include "ExtendStatusRootComponent.h"
#include "FieldRootIoMappingComponent.h"
#include "GlobalRootComponent.h"
#include "GlobalVarTableComponent.h"
#include "IoMappingRootComponent.h"
#include "ModbusDiagnosisRootComponent.h"
#include "TargetVarsRootComponent.h"
#include "VariableLeafComponents.h"
