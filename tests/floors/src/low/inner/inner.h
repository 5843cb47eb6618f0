/*
 * Declares inner(), which takes nothing and returns what low() gives.
 */
#pragma once

int inner();
