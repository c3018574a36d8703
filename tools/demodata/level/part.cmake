# Libraries and inputs of this area of the demo data set.
