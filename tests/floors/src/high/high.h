/*
 * Declares high(), whose value in high.cpp is built on low().
 */
#pragma once

int high();
