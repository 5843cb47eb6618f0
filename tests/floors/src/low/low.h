/*
 * Declares low(), which both high() and inner() call for their value.
 */
#pragma once

int low();
