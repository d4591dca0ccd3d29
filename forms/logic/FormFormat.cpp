// Input-form logic.
